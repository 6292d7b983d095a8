#!/usr/bin/env python3
"""Checks the language files against each other and against the keys the game asks for.

Usage: check_languages.py [--keys required_keys.txt] [file.xml ...]
With no files it checks every *.xml next to this script. Exit status 0 when all is well,
1 with one line per problem otherwise; the lines name the file and the key.

What is checked:
- every file parses; its root is <Language> with an integer ID (32-bit), LANG and DIR (rtl/ltr);
- every child has a non-empty "key" and a non-empty text; no key appears twice in a file;
- every file holds every required key, and all files hold the same keys;
- braces only form placeholders {0}, {1}, ...; a key that the code formats with n arguments
  holds exactly {0} .. {n-1}, any other key none; all editions of a key use the same ones;
- a key marked trailing-space ends in a space (the code writes a number right after it).
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

HERE = Path(__file__).resolve().parent
PLACEHOLDER = re.compile(r"\{(\d+)\}")
INT32_RANGE = range(-2**31, 2**31)


def read_required_keys(path):
    """Returns {key: (argument count, needs trailing space)} in file order."""
    required = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        key, rest = line[0], line[1:]
        args = next((int(word) for word in rest if word.isdigit()), 0)
        unknown = [word for word in rest if not word.isdigit() and word != "trailing-space"]
        if unknown:
            raise SystemExit(f"{path}:{number}: unknown mark {' '.join(unknown)}")
        required[key] = (args, "trailing-space" in rest)
    return required


def read_language(path, problems):
    """Returns {key: text} of one file, adding what is wrong with it to problems."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        problems.append(f"{path.name}: does not parse: {error}")
        return None
    if root.tag != "Language":
        problems.append(f"{path.name}: root element is <{root.tag}>, not <Language>")
    language_id = root.get("ID")
    if language_id is None or not re.fullmatch(r"[+-]?\d+", language_id.strip()) \
            or int(language_id) not in INT32_RANGE:
        problems.append(f"{path.name}: ID {language_id!r} is not a 32-bit integer")
    if not root.get("LANG"):
        problems.append(f"{path.name}: LANG is missing")
    if root.get("DIR") not in ("rtl", "ltr"):
        problems.append(f"{path.name}: DIR {root.get('DIR')!r} is not rtl or ltr")

    texts = {}
    for child in root:
        key = child.get("key")
        if not key:
            problems.append(f"{path.name}: <{child.tag}> without a key")
            continue
        if key in texts:
            problems.append(f"{path.name}: {key} appears twice (the first one wins)")
            continue
        texts[key] = "".join(child.itertext())
        if not texts[key].strip():
            problems.append(f"{path.name}: {key} has no text")
    return texts


def placeholders(text):
    return sorted({int(number) for number in PLACEHOLDER.findall(text)})


def check_text(file_name, key, text, args, trailing_space, problems):
    if "{" in PLACEHOLDER.sub("", text) or "}" in PLACEHOLDER.sub("", text):
        problems.append(f"{file_name}: {key} has a brace that is not a placeholder {{n}}")
    found = placeholders(text)
    if found != list(range(args)):
        wanted = " ".join(f"{{{n}}}" for n in range(args)) or "no placeholder"
        got = " ".join(f"{{{n}}}" for n in found) or "none"
        problems.append(f"{file_name}: {key} needs {wanted}, has {got}")
    if trailing_space and not text.endswith(" "):
        problems.append(f"{file_name}: {key} must end in a space")


def check(files, required):
    problems = []
    languages = {}
    for path in files:
        texts = read_language(path, problems)
        if texts is not None:
            languages[path.name] = texts

    all_keys = set().union(*(texts.keys() for texts in languages.values())) if languages else set()
    for name, texts in languages.items():
        for key in required:
            if key not in texts:
                problems.append(f"{name}: {key} is missing")
        for key in sorted(all_keys - texts.keys() - required.keys()):
            problems.append(f"{name}: {key} is missing (another edition has it)")
        for key, text in texts.items():
            args, trailing_space = required.get(key, (None, False))
            if args is not None:
                check_text(name, key, text, args, trailing_space, problems)

    # Keys outside the required list (scene texts) must still agree between editions.
    for key in sorted(all_keys - required.keys()):
        editions = {name: placeholders(texts[key]) for name, texts in languages.items() if key in texts}
        if len({tuple(found) for found in editions.values()}) > 1:
            problems.append(f"{key}: placeholders differ between editions: {editions}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--keys", type=Path, default=HERE / "required_keys.txt")
    parser.add_argument("files", nargs="*", type=Path)
    options = parser.parse_args()
    files = options.files or sorted(HERE.glob("*.xml"))
    if not files:
        print("no language files to check")
        return 1

    required = read_required_keys(options.keys)
    problems = check(files, required)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(files)} language files agree on every key ({len(required)} required)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
