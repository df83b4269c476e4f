/*
 * Keeps two dialog controls over one number: the slider's key holds the threshold that ReadValues
 * hands on, and the preset list mirrors it. PresetChosen and ThresholdMoved write each other's key
 * and return true only after a change, which has OBS refresh the dialog. SetDefaults stores a
 * matching pair, so the two agree before the user touches either.
 */
#include "filter_properties.h"

#include <obs-module.h>

#include <string>

#include "setting_values.h"
#include "settings/threshold_presets.h"

namespace vasquil_obs {
namespace {

using vasquil::kSettings;
using vasquil::kSpacing;
using vasquil::kThreshold;

// A preset chosen puts its threshold on the slider; "Custom" leaves it.
bool PresetChosen(void*, obs_properties_t*, obs_property_t*, obs_data_t* settings) {
  const int64_t preset = obs_data_get_int(settings, kPresetKey);
  // Once both keys hold the same number there is nothing to write, and false spares the dialog a
  // refresh.
  if (preset == kCustomPreset || preset == obs_data_get_int(settings, kThreshold.name)) {
    return false;
  }
  obs_data_set_int(settings, kThreshold.name, preset);
  return true;
}

// The slider moved: the list shows the preset of that threshold, or Custom.
bool ThresholdMoved(void*, obs_properties_t*, obs_property_t*, obs_data_t* settings) {
  // The raw number goes through the same clamping as in ReadValues, so the list shows the entry of
  // the threshold the filter really uses, even for an out-of-range save.
  const int64_t shown =
      PresetEntryFor(SettingFromSaved(kThreshold, obs_data_get_int(settings, kThreshold.name)));
  if (shown == obs_data_get_int(settings, kPresetKey)) return false;
  obs_data_set_int(settings, kPresetKey, shown);
  return true;
}

}  // namespace

void SetDefaults(obs_data_t* settings) {
  for (const vasquil::SettingDeclaration& setting : kSettings) {
    obs_data_set_default_int(settings, setting.name, setting.defaultValue);
  }
  obs_data_set_default_int(settings, kPresetKey, PresetEntryFor(kThreshold.defaultValue));
}

obs_properties_t* MakeProperties() {
  obs_properties_t* properties = obs_properties_create();

  obs_property_t* presets =
      obs_properties_add_list(properties, kPresetKey, obs_module_text("Strength"),
                              OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
  for (const vasquil::ThresholdPreset& preset : vasquil::kThresholdPresets) {
    const std::string name =
        std::string(preset.name) + " (" + std::to_string(preset.thousandths) + ")";
    // The entry's value is the threshold itself, which lets PresetChosen copy it to the slider
    // without a lookup.
    obs_property_list_add_int(presets, name.c_str(), preset.thousandths);
  }
  obs_property_list_add_int(presets, obs_module_text("Custom"), kCustomPreset);
  obs_property_set_modified_callback2(presets, PresetChosen, nullptr);

  obs_property_t* threshold = obs_properties_add_int_slider(
      properties, kThreshold.name, kThreshold.obsLabel, kThreshold.lowest, kThreshold.highest, 1);
  obs_property_set_long_description(threshold, kThreshold.obsHelp);
  obs_property_set_modified_callback2(threshold, ThresholdMoved, nullptr);

  obs_property_t* spacing = obs_properties_add_list(properties, kSpacing.name, kSpacing.obsLabel,
                                                    OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
  // Doubling lists the spacings SettingFromSaved can return: a range of 2 to 16 would give 2, 4, 8
  // and 16. The lowest must be above 0, or the loop would not end.
  for (int64_t value = kSpacing.lowest; value <= kSpacing.highest; value *= 2) {
    obs_property_list_add_int(spacing, std::to_string(value).c_str(), value);
  }
  obs_property_set_long_description(spacing, kSpacing.obsHelp);

  obs_properties_add_text(properties, "help", obs_module_text("Help"), OBS_TEXT_INFO);
  return properties;
}

// The preset key is left out on purpose: it is display state, and the threshold's key alone
// decides.
FilterValues ReadValues(obs_data_t* settings) {
  return {SettingFromSaved(kThreshold, obs_data_get_int(settings, kThreshold.name)),
          SettingFromSaved(kSpacing, obs_data_get_int(settings, kSpacing.name))};
}

}  // namespace vasquil_obs
