// The module's entries as OBS calls them: it registers the one filter.
#include <obs-module.h>

#include "vasquil_filter.h"
#include "vasquil_version.h"

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("vasquil", "en-US")

MODULE_EXPORT const char* obs_module_name(void) {
  return "Vasquil";
}

MODULE_EXPORT const char* obs_module_description(void) {
  return "Vasquil " VASQUIL_VERSION
         ": spatial noise cleaning for video sources; only the blended pixels change";
}

bool obs_module_load(void) {
  obs_register_source(&vasquil_obs::FilterDescription());
  blog(LOG_INFO, "[Vasquil] version %s loaded", VASQUIL_VERSION);
  return true;
}
