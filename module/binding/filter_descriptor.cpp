/*
 * Holds the constant tables that describe the filter to a host: its procedures, texts, settings
 * size and one script method, Config.
 */
#include "filter_descriptor.h"

#include "filter_procedures.h"

namespace vasquil {
namespace {

// "0ii": no result, two integer arguments, in the host's notation.
const ScriptMethodEntry scriptMethods[] = {
    {ScriptConfig, "Config", "0ii"},
    {nullptr, nullptr, nullptr},
};

// A reader walks the methods until a null procedure, so new entries go before the null row.
const ScriptObjectRecord scriptObject = {0, scriptMethods, 0, 0};

}  // namespace

// The header's extern declaration gives this const object external linkage; without it the name
// would be local here.
const FilterDescriptor filterDescriptor = {
    .hostWords0to2 = {0, 0, 0},
    .name = "Vasquil",
    .description =
        "Replaces each pixel with the average of its neighbors, as long as the "
        "average falls within a specified threshold",
    .author = "Orvandel",
    .hostWord6 = 0,
    .instanceDataSize = sizeof(FilterSettings),
    .init = FilterInit,
    .hostWord9 = 0,
    .run = FilterRun,
    .hostWord11 = 0,
    .configure = FilterConfigure,
    .describe = FilterDescribe,
    .hostWords14to15 = {0, 0},
    .scriptObject = &scriptObject,
    .scriptString = FilterScriptString,
};

}  // namespace vasquil
