#!/usr/bin/env python3
"""Kdenlive's effect description against the plugin itself and against the
frei0r effects Kdenlive ships, read by the rules Kdenlive reads them by:
`default` and keyframes are the value MLT gets, shown times `factor` within
`min` and `max`. Checks the same MLT service and parameter names as the
plugin, the threshold shown in thousandths 1 to 999 with the plugin's
default, keyframable as Kdenlive's own frei0r effects are, every spacing in
the list shown as the power of two the plugin makes of its value, and, with a
category file, the effect in the category of Kdenlive's own denoiser.

    check_kdenlive_effect.py EFFECT_XML PLUGIN_SO KDENLIVE_DATA [CATEGORY_FILE]

KDENLIVE_DATA is the folder of Kdenlive's shipped effects/ and
kdenliveeffectscategory.rc (/usr/share/kdenlive).
"""
import ctypes
import glob
import os
import sys
import xml.etree.ElementTree as ElementTree

THRESHOLD, SPACING = 0, 1
# The parameter types whose values are numbers Kdenlive scales by factor.
NUMERIC = ("animated", "constant", "double")
# Kdenlive's own frei0r denoiser, whose category ours joins.
DENOISER = "frei0r.hqdn3d"


class ParamInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_int), ("explanation", ctypes.c_char_p)]


class Plugin:
    def __init__(self, path):
        self.library = ctypes.CDLL(path)
        self.library.f0r_get_param_info.argtypes = [ctypes.POINTER(ParamInfo), ctypes.c_int]
        self.library.f0r_construct.restype = ctypes.c_void_p
        self.library.f0r_construct.argtypes = [ctypes.c_uint, ctypes.c_uint]
        self.library.f0r_destruct.argtypes = [ctypes.c_void_p]
        for entry in (self.library.f0r_set_param_value, self.library.f0r_get_param_value):
            entry.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]

    def names(self):
        names = []
        for index in (THRESHOLD, SPACING):
            info = ParamInfo()
            self.library.f0r_get_param_info(ctypes.byref(info), index)
            names.append(info.name.decode())
        return names

    def read_back(self, index, value=None):
        """The value a fresh instance holds, after setting `value` if given."""
        instance = self.library.f0r_construct(8, 8)
        if value is not None:
            given = ctypes.c_double(value)
            self.library.f0r_set_param_value(instance, ctypes.byref(given), index)
        got = ctypes.c_double(-1)
        self.library.f0r_get_param_value(instance, ctypes.byref(got), index)
        self.library.f0r_destruct(instance)
        return got.value


def numeric(parameter, key):
    try:
        return float(parameter.get(key))
    except (TypeError, ValueError):
        return None


def shown_default_in_range(parameter):
    """Kdenlive's reading: default x factor lies within min and max."""
    values = [numeric(parameter, k) for k in ("default", "min", "max")]
    factor = numeric(parameter, "factor") if parameter.get("factor") else 1.0
    if None in values or factor is None:
        return None  # placeholders such as %width: not a plain number
    default, lowest, highest = values
    return lowest <= default * factor <= highest


def shipped_rules(kdenlive_data):
    """The shipped frei0r effects' numeric parameters, read by the same rule:
    nearly all of them fit it (a few of Kdenlive's own are off), and the
    parameter types they use."""
    fits = misfits = 0
    types = set()
    for path in glob.glob(os.path.join(kdenlive_data, "effects", "frei0r_*.xml")):
        for parameter in ElementTree.parse(path).getroot().iter("parameter"):
            types.add(parameter.get("type"))
            if parameter.get("type") in NUMERIC:
                reading = shown_default_in_range(parameter)
                if reading is True:
                    fits += 1
                elif reading is False:
                    misfits += 1
    return fits, misfits, types


def groups_of(category_file):
    root = ElementTree.parse(category_file).getroot()
    return [(g.findtext("text"), g.get("list", "").split(",")) for g in root.iter("group")]


def check_category(category_file, shipped_file, problems):
    ours = groups_of(category_file)
    theirs = groups_of(shipped_file)
    holding = [text for text, members in ours if "frei0r.vasquil" in members]
    denoiser = [text for text, members in theirs if DENOISER in members]
    if holding != denoiser:
        problems.append(f"frei0r.vasquil is in {holding}, Kdenlive's {DENOISER} in {denoiser}")
    without = [(text, [m for m in members if m != "frei0r.vasquil"]) for text, members in ours]
    if without != theirs:
        problems.append(f"{category_file} changes more than adding frei0r.vasquil")


def main(xml_path, plugin_path, kdenlive_data, category_file=None):
    problems = []
    effect = ElementTree.parse(xml_path).getroot()
    plugin = Plugin(plugin_path)
    fits, misfits, shipped_types = shipped_rules(kdenlive_data)
    if fits < 100 or misfits * 20 > fits:
        problems.append(f"Kdenlive's frei0r effects do not follow the rule ({fits} fit, {misfits} not)")
    if effect.get("tag") != "frei0r.vasquil" or not effect.get("id"):
        problems.append(f"tag is {effect.get('tag')}, not frei0r.vasquil")
    for needed in ("name", "description", "author"):
        if not effect.findtext(needed):
            problems.append(f"no <{needed}>")
    parameters = effect.findall("parameter")
    if [p.get("name") for p in parameters] != plugin.names():
        problems.append(f"parameter names {[p.get('name') for p in parameters]}, plugin has {plugin.names()}")
    for parameter in parameters:
        if parameter.get("type") not in shipped_types:
            problems.append(f"{parameter.get('name')}: type {parameter.get('type')} is none of Kdenlive's")
    if len(parameters) == 2:
        threshold, spacing = parameters
        check_threshold(threshold, plugin, problems)
        check_spacing(spacing, plugin, problems)
    if category_file:
        check_category(category_file, os.path.join(kdenlive_data, "kdenliveeffectscategory.rc"), problems)
    for problem in problems:
        print(f"{xml_path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


def check_threshold(threshold, plugin, problems):
    if threshold.get("type") != "animated":
        problems.append(f"threshold is {threshold.get('type')}: Kdenlive keyframes only 'animated'")
    if not shown_default_in_range(threshold):
        problems.append("threshold's default times its factor lies outside min and max")
    factor = numeric(threshold, "factor")
    expected = {
        # What the plugin holds before any setting, and the ends it clamps to.
        "default": plugin.read_back(THRESHOLD),
        "min": plugin.read_back(THRESHOLD, -1e9) * factor,
        "max": plugin.read_back(THRESHOLD, 1e9) * factor,
    }
    for key, value in expected.items():
        if numeric(threshold, key) is None or abs(numeric(threshold, key) - value) > 1e-9:
            problems.append(f"threshold {key} is {threshold.get(key)}, the plugin's is {value:g}")
    if factor != 1000:
        problems.append(f"threshold factor {factor}: not shown in thousandths")


def check_spacing(spacing, plugin, problems):
    values = spacing.get("paramlist").split(";")
    shown = spacing.findtext("paramlistdisplay").split(",")
    if len(values) != len(shown):
        problems.append("spacing list and its names differ in length")
    for value, name in zip(values, shown):
        exponent = round(10 * plugin.read_back(SPACING, float(value)))
        if str(2**exponent) != name:
            problems.append(f"spacing {value} is {2**exponent} in the plugin, shown as {name}")
    default = spacing.get("default")
    if default not in values or float(default) != plugin.read_back(SPACING):
        problems.append(f"the spacing's default {default} is not the plugin's")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
