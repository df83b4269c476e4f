#!/usr/bin/env python3
"""The link check on small trees made here, one case a row: what it must
pass and each kind of broken link it must name.

    check_doc_links_test.py WORK_FOLDER
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_doc_links import check  # noqa: E402

HEADINGS = "# Title\n\n## Quality and encoders\n\n## The hosts' known limits\n"

# (name, files of the tree as {path: text}, symbolic links {path: target},
#  the part of a problem line expected, or None where the tree must pass)
CASES = [
    ("files, a picture, a heading here and in another file",
     {"doc/README.md": HEADINGS + "[e](docs/engine.md) ![p](docs/p.png \"a title\")"
                      " [q](#quality-and-encoders) [h](docs/engine.md#frames)",
      "doc/docs/engine.md": "# Engine\n\n## Frames\n\n[back](../README.md#the-hosts-known-limits)\n",
      "doc/docs/p.png": ""}, {}, None),
    ("other sites, mail and absolute paths left alone",
     {"doc/README.md": "[w](https://example.org/x.md) [m](mailto:a@b.org) [a](/usr/share/x)"},
     {}, None),
    ("links shown as code are no links",
     {"doc/README.md": "`[x](missing.md)`\n\n```\n[y](gone.png)\n```\n"}, {}, None),
    ("a missing file",
     {"doc/README.md": "see [COPYING](COPYING)"}, {}, "(COPYING): no such file"),
    ("a missing picture",
     {"doc/README.md": "![shot](docs/dialog.png)"}, {}, "(docs/dialog.png): no such file"),
    ("a file outside the tree",
     {"doc/README.md": "[o](../../outside.md)", "../outside.md": "# Out\n"}, {},
     "leads outside"),
    ("a symbolic link out of the tree",
     {"doc/README.md": "[l](docs/engine.md)", "../engine.md": "# Engine\n"},
     {"doc/docs/engine.md": "../../../engine.md"}, "leads outside"),
    ("a heading that is not there",
     {"doc/README.md": HEADINGS + "[q](#quality)"}, {}, "no heading #quality"),
    ("a heading of another file that is not there",
     {"doc/README.md": "[e](docs/engine.md#speed)", "doc/docs/engine.md": "# Engine\n"}, {},
     "no heading #speed"),
    ("a broken link in a linked document",
     {"doc/README.md": "[e](docs/engine.md)", "doc/docs/engine.md": "![f](figure.png)"}, {},
     "engine.md: (figure.png): no such file"),
    ("a reference definition",
     {"doc/README.md": "[bench][b]\n\n[b]: docs/benchmarks.md\n"}, {},
     "(docs/benchmarks.md): no such file"),
]


def make(root, files, symlinks):
    for path, text in files.items():
        full = os.path.normpath(os.path.join(root, "tree", path))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        open(full, "w", encoding="utf-8").write(text)
    for path, target in symlinks.items():
        full = os.path.join(root, "tree", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        os.symlink(target, full)


def main(work):
    failures = 0
    for number, (name, files, symlinks, expected) in enumerate(CASES):
        root = os.path.join(work, f"case-{number}")
        shutil.rmtree(root, ignore_errors=True)
        make(root, files, symlinks)
        problems = check(os.path.join(root, "tree", "doc", "README.md"), os.path.join(root, "tree"))
        if expected is None and problems:
            print(f"{name}: reported {problems}", file=sys.stderr)
            failures += 1
        elif expected is not None and (len(problems) != 1 or expected not in problems[0]):
            print(f"{name}: expected one problem with '{expected}', got {problems}", file=sys.stderr)
            failures += 1
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
