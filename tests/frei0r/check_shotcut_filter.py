#!/usr/bin/env python3
"""Shotcut's filter controls for the plugin (meta.qml and ui.qml) against the
frei0r filters Shotcut ships and against the plugin itself: the same imports
and root types as Shotcut's own, only controls Shotcut provides, the plugin's
MLT service, parameters that are the plugin's (by index, as Shotcut's frei0r
filters name them), its defaults and value ranges, and `threads` left alone.

    check_shotcut_filter.py FILTER_FOLDER PLUGIN_SO SHOTCUT_QML

SHOTCUT_QML is Shotcut's qml folder (/usr/share/shotcut/qml).
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from check_kdenlive_effect import SPACING, THRESHOLD, Plugin  # noqa: E402

IMPORT = re.compile(r"^import\s+(\S+)", re.M)
ROOT = re.compile(r"^([\w.]+)\s*\{", re.M)
SERVICE = re.compile(r"""mlt_service:\s*["']([^"']+)["']""")


def read(path):
    return open(path, encoding="utf-8").read()


def shipped_frei0r_filters(qml):
    """(meta text, ui text) of every shipped filter whose service is frei0r's."""
    found = []
    for meta in glob.glob(os.path.join(qml, "filters", "*", "meta*.qml")):
        text = read(meta)
        service = SERVICE.search(text)
        ui = re.search(r"""qml:\s*["']([^"']+)["']""", text)
        if service and service.group(1).startswith("frei0r.") and ui:
            found.append((text, read(os.path.join(os.path.dirname(meta), ui.group(1)))))
    return found


def controls(qml):
    names = set()
    for line in read(os.path.join(qml, "modules", "Shotcut", "Controls", "qmldir")).splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[-1].endswith(".qml"):
            names.add(parts[0])
    return names


def balanced(text):
    return text.count("{") == text.count("}") and text.count("[") == text.count("]")


def main(folder, plugin_path, qml):
    problems = []
    plugin = Plugin(plugin_path)
    shipped = shipped_frei0r_filters(qml)
    if len(shipped) < 10:
        problems.append(f"only {len(shipped)} frei0r filters found in {qml}")
    meta_imports = {i for m, _ in shipped for i in IMPORT.findall(m)}
    ui_imports = {i for _, u in shipped for i in IMPORT.findall(u)}
    ui_roots = {ROOT.search(u).group(1) for _, u in shipped if ROOT.search(u)}

    meta = read(os.path.join(folder, "meta.qml"))
    ui_name = re.search(r"""qml:\s*["']([^"']+)["']""", meta)
    if not ui_name or not os.path.isfile(os.path.join(folder, ui_name.group(1))):
        problems.append("meta.qml names no ui file of the folder")
        ui = ""
    else:
        ui = read(os.path.join(folder, ui_name.group(1)))

    if not set(IMPORT.findall(meta)) <= meta_imports:
        problems.append(f"meta.qml imports {set(IMPORT.findall(meta)) - meta_imports}, which no frei0r filter of Shotcut's does")
    if not set(IMPORT.findall(ui)) <= ui_imports:
        problems.append(f"ui.qml imports {set(IMPORT.findall(ui)) - ui_imports}, which no frei0r filter of Shotcut's does")
    if not ROOT.search(meta) or ROOT.search(meta).group(1) != "Metadata" or "type: Metadata.Filter" not in meta:
        problems.append("meta.qml is not a Metadata of type Filter")
    if not ROOT.search(ui) or ROOT.search(ui).group(1) not in ui_roots:
        problems.append(f"ui.qml's root is none of {sorted(ui_roots)}")
    for name, text in (("meta.qml", meta), ("ui.qml", ui)):
        if not balanced(text):
            problems.append(f"{name}: unbalanced braces or brackets")
    used = set(re.findall(r"\bShotcut\.(\w+)\s*\{", ui))
    if not used <= controls(qml):
        problems.append(f"ui.qml uses {used - controls(qml)}, which Shotcut.Controls does not have")
    service = SERVICE.search(meta)
    if not service or service.group(1) != "frei0r.vasquil":
        problems.append("meta.qml's mlt_service is not frei0r.vasquil")

    # Parameters by index, as Shotcut's own frei0r filters name them.
    properties = dict(re.findall(r"property string (\w+):\s*'(\d+)'", ui))
    if sorted(properties.values()) != [str(THRESHOLD), str(SPACING)]:
        problems.append(f"ui.qml's parameters {properties}, the plugin has 0 and 1")
    defaults = {THRESHOLD: plugin.read_back(THRESHOLD), SPACING: plugin.read_back(SPACING)}
    for name, index in properties.items():
        default = re.search(rf"property double {name}Default:\s*([\d.]+)", ui)
        if not default or float(default.group(1)) != defaults[int(index)]:
            problems.append(f"ui.qml's default for {name} is not the plugin's {defaults[int(index)]}")
    simple = re.search(r"simpleProperties:\s*\[([^\]]*)\]", meta)
    keyframed = set(re.findall(r"'(\d+)'", simple.group(1))) if simple else set()
    if keyframed != {str(THRESHOLD)}:
        problems.append(f"meta.qml keyframes {keyframed}, not the threshold alone")
    for low, high in re.findall(r"minimum:\s*([\d.]+)\s*maximum:\s*([\d.]+)", meta):
        if (float(low), float(high)) != (plugin.read_back(THRESHOLD, -1e9), plugin.read_back(THRESHOLD, 1e9)):
            problems.append(f"meta.qml's threshold range {low} to {high} is not the plugin's")
    if re.search(r"""filter\.set\(\s*['"]threads['"]""", ui):
        problems.append("ui.qml sets threads, which cleans the frame in strips")

    for problem in problems:
        print(f"{folder}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
