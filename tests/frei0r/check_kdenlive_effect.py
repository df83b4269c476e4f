#!/usr/bin/env python3
"""Kdenlive's effect description against the plugin itself: the same MLT
service, the plugin's own parameter names, the threshold in thousandths 1 to
999, and every spacing in the list shown as the power of two the plugin
makes of its value.

    check_kdenlive_effect.py EFFECT_XML PLUGIN_SO
"""
import ctypes
import sys
import xml.etree.ElementTree as ElementTree


class ParamInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_int), ("explanation", ctypes.c_char_p)]


def plugin_parameters(path):
    plugin = ctypes.CDLL(path)
    plugin.f0r_get_param_info.argtypes = [ctypes.POINTER(ParamInfo), ctypes.c_int]
    plugin.f0r_construct.restype = ctypes.c_void_p
    plugin.f0r_construct.argtypes = [ctypes.c_uint, ctypes.c_uint]
    plugin.f0r_destruct.argtypes = [ctypes.c_void_p]
    for entry in (plugin.f0r_set_param_value, plugin.f0r_get_param_value):
        entry.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    names = []
    for index in range(2):
        info = ParamInfo()
        plugin.f0r_get_param_info(ctypes.byref(info), index)
        names.append(info.name.decode())
    return plugin, names


def spacing_read_back(plugin, value):
    instance = plugin.f0r_construct(8, 8)
    given = ctypes.c_double(value)
    plugin.f0r_set_param_value(instance, ctypes.byref(given), 1)
    got = ctypes.c_double(-1)
    plugin.f0r_get_param_value(instance, ctypes.byref(got), 1)
    plugin.f0r_destruct(instance)
    return got.value


def main(xml_path, plugin_path):
    problems = []
    effect = ElementTree.parse(xml_path).getroot()
    plugin, names = plugin_parameters(plugin_path)
    if effect.get("tag") != "frei0r.vasquil":
        problems.append(f"tag is {effect.get('tag')}, not frei0r.vasquil")
    parameters = effect.findall("parameter")
    if [p.get("name") for p in parameters] != names:
        problems.append(f"parameter names {[p.get('name') for p in parameters]}, plugin has {names}")
    if len(parameters) == 2:
        threshold, spacing = parameters
        shown = {k: threshold.get(k) for k in ("min", "max", "default", "factor")}
        if shown != {"min": "1", "max": "999", "default": "500", "factor": "1000"}:
            problems.append(f"threshold shown as {shown}")
        values = spacing.get("paramlist").split(";")
        shown = spacing.findtext("paramlistdisplay").split(",")
        if len(values) != len(shown):
            problems.append("spacing list and its names differ in length")
        for value, name in zip(values, shown):
            exponent = round(10 * spacing_read_back(plugin, float(value)))
            if str(2**exponent) != name:
                problems.append(f"spacing {value} is {2**exponent} in the plugin, shown as {name}")
        if spacing.get("default") not in values or shown[values.index(spacing.get("default"))] != "4":
            problems.append("the spacing's default is not 4")
    for problem in problems:
        print(f"{xml_path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
