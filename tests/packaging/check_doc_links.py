#!/usr/bin/env python3
"""Every relative link of an installed document, and of the documents it
links to in turn, leads to a file of the installed tree: the target exists,
lies inside TREE once symbolic links are followed, and a `#part` names a
heading of the Markdown file it points into (as GitHub makes anchors of
headings). Links to other sites, mail addresses and absolute paths are not
the tree's to hold and are left alone.

    check_doc_links.py DOCUMENT TREE

Prints one line per broken link (the document, the link, what is wrong) and
exits 1 if there is any.
"""
import os
import re
import sys

# [text](target) and ![alt](target), the target up to a space or a closing
# parenthesis (an optional "title" after it is not part of the target), and
# reference definitions: [name]: target
INLINE = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$", re.M)
FENCE = re.compile(r"^(```|~~~).*?^\1[ \t]*$", re.M | re.S)
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$", re.M)
OUTSIDE = re.compile(r"^(?:[a-zA-Z][a-zA-Z0-9+.-]*:|/)")


def prose(text):
    """The text without its code: links shown in code are not links."""
    return CODE_SPAN.sub("", FENCE.sub("", text))


def anchors(text):
    """The anchors GitHub gives the headings of a Markdown text."""
    seen = {}
    found = set()
    for heading in HEADING.findall(FENCE.sub("", text)):
        plain = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading).strip().lower()
        slug = re.sub(r"[^\w\- ]", "", plain).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def links(text):
    body = prose(text)
    return INLINE.findall(body) + REFERENCE.findall(body)


def check(document, tree):
    """The broken links of DOCUMENT and of the Markdown files it leads to."""
    tree = os.path.realpath(tree)
    problems = []
    pending = [os.path.realpath(document)]
    done = set()
    while pending:
        current = pending.pop()
        if current in done:
            continue
        done.add(current)
        text = open(current, encoding="utf-8").read()
        for link in links(text):
            if OUTSIDE.match(link):
                continue
            path, _, part = link.partition("#")
            target = current if not path else os.path.realpath(
                os.path.join(os.path.dirname(current), path))
            where = f"{current}: ({link})"
            if os.path.commonpath([tree, target]) != tree:
                problems.append(f"{where} leads outside {tree}")
            elif not os.path.exists(target):
                problems.append(f"{where}: no such file")
            elif target.endswith(".md") and os.path.isfile(target):
                if part and part not in anchors(open(target, encoding="utf-8").read()):
                    problems.append(f"{where}: no heading #{part}")
                pending.append(target)
    return problems


def main(document, tree):
    problems = check(document, tree)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
