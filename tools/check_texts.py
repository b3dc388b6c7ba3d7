#!/usr/bin/env python3
"""Checks that every text a player sees has its Russian and its English form.

Data (the scenes and object templates under assets/, the engine's demo scene aside):
  - a label whose text has letters is named by a label pair (Basic_Localization.labels or
    LanguageChanger.labelsLanguageInfo) of its file, or shows a name that is the same in every
    language (NAMES);
  - an override that sets a label's text with letters is named by a pair of the outer file;
  - every label pair has both texts, every sprite pair both sprites;
  - every LanguageTexts entry has a name and both texts, Russian in one or three plural forms,
    English in one or two, with the same arguments ("{0}") in both;
  - a field naming a LanguageTexts entry (TEXT_NAME_FIELDS) names one that exists;
  - fields in pairs by their ending (labelPrefix_rus, labelPrefix_eng) have both or neither;
  - the text fields of dynamic labels (prefix, postfix) have no letters;
  - a Russian text has no Latin letters (beyond NAMES), so no English is left in it.
Code (the game's folders): no text with letters is put on a label straight from a literal
(SetText("..."), .text = "..."); the words of the local ad network (Words{"en", "ru"}) have both.

Prints one line per fault, "<file>: <key>: <what>", and a summary; exit status 1 on a fault.
Usage: check_texts.py [ROOT]"""
import json
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
# Scenes a player never reaches: the engine's demo (build/inkpaw --scene Demo).
SKIPPED_SCENES = {"Demo.json"}
# Asset files that are not object trees.
NOT_TREES = (".mat.json", ".anim.json", ".controller.json", ".sprite.json")
# Names shown as they are in every language.
NAMES = {"Inkpaw"}
LABEL_PAIR_LISTS = {"Basic_Localization": "labels", "LanguageChanger": "labelsLanguageInfo"}
SPRITE_PAIR_LISTS = {"Basic_Localization": "sprites", "LanguageChanger": "spritesLanguageInfo"}
# Fields that name a LanguageTexts entry, by component type.
TEXT_NAME_FIELDS = {"QW_ModeSelectUI": ["levelText"], "QW_LevelsController": ["levelText"],
                    "QW_HeartsInfoValue_Label": ["languageText"]}
# Fields that are put on a label around a value the code gives.
AROUND_VALUE_FIELDS = {"QW_HeartsInfoValue_Label": ["prefix", "postfix"]}
CODE_FOLDERS = ("game", "shell", "economy", "retention", "ads", "src", "platform/services")
ARGUMENT = re.compile(r"\{\d+\}")
LATIN = re.compile(r"[A-Za-z]")


def has_letters(text):
    return any(c.isalpha() for c in text)


def without_names(text):
    for name in NAMES:
        text = text.replace(name, "")
    return text


def join(path, name):
    return f"{path}/{name}" if path else name


class FileCheck:
    """The labels and pairs of one data file, and the faults found in it."""

    def __init__(self, rel, faults, texts, names_used):
        self.rel = rel
        self.faults = faults
        self.texts = texts            # LanguageTexts entries: name -> file
        self.names_used = names_used  # (file, key, name) of fields naming an entry
        self.labels = {}              # path -> text with letters
        self.paired = set()           # paths named by a label pair

    def fault(self, key, what):
        self.faults.append(f"{self.rel}: {key}: {what}")

    def node(self, node, path):
        if not isinstance(node, dict):
            return
        name = node.get("name")
        if "template" in node:
            if not isinstance(name, str):
                name = str(node["template"]).rsplit("/", 1)[-1]
            here = join(path, name) if path is not None else ""
            for key, value in (node.get("overrides") or {}).items():
                target, _, what = key.rpartition(":")
                if what == "Label.text" and isinstance(value, str) and has_letters(value):
                    self.label(join(here, target) if target else here, value)
            self.components(node.get("components+", []), here)
            for child in node.get("children+", []):
                self.node(child, here)
            return
        here = join(path, name if isinstance(name, str) else "GameObject") if path is not None else ""
        self.components(node.get("components", []), here)
        for child in node.get("children", []):
            self.node(child, here)

    def label(self, path, text):
        if has_letters(without_names(text)):
            self.labels[path] = text

    def components(self, components, path):
        for c in components if isinstance(components, list) else []:
            if not isinstance(c, dict):
                continue
            kind = c.get("type")
            if kind == "Label" and isinstance(c.get("text"), str):
                self.label(path, c["text"])
            if kind in LABEL_PAIR_LISTS:
                for pair in c.get(LABEL_PAIR_LISTS[kind], []):
                    self.label_pair(pair)
            if kind in SPRITE_PAIR_LISTS:
                for pair in c.get(SPRITE_PAIR_LISTS[kind], []):
                    if not pair.get("russian") or not pair.get("english"):
                        self.fault(pair.get("ui2dSprite") or path, "a sprite pair without both sprites")
            if kind == "LanguageTexts":
                for entry in c.get("texts", []):
                    self.language_text(entry)
            for field in TEXT_NAME_FIELDS.get(kind, []):
                if c.get(field):
                    self.names_used.append((self.rel, f"{join(path, kind)}.{field}", c[field]))
            for field in AROUND_VALUE_FIELDS.get(kind, []):
                if isinstance(c.get(field), str) and has_letters(c[field]):
                    self.fault(f"{join(path, kind)}.{field}",
                               f"\"{c[field]}\" has words in one language (name a LanguageTexts "
                               "entry in languageText instead)")
            self.suffix_pairs(c, path)

    def label_pair(self, pair):
        target = pair.get("uiLabel") or "?"
        self.paired.add(target)
        for language in ("russian", "english"):
            if not pair.get(language):
                self.fault(target, f"the label pair has no {language.capitalize()} text")
        self.russian_words(target, pair.get("russian", ""))

    def language_text(self, entry):
        name = entry.get("name")
        if not name:
            self.fault("LanguageTexts", "an entry without a name")
            return
        if name in self.texts and self.texts[name] != self.rel:
            self.fault(name, f"named in {self.texts[name]} too")
        self.texts.setdefault(name, self.rel)
        russian, english = entry.get("russian", ""), entry.get("english", "")
        if not russian:
            self.fault(name, "the text has no Russian")
        if not english:
            self.fault(name, "the text has no English")
        if not russian or not english:
            return
        if len(russian.split("|")) not in (1, 3):
            self.fault(name, "Russian has one form or three (one|few|many)")
        if len(english.split("|")) not in (1, 2):
            self.fault(name, "English has one form or two (one|other)")
        args = [set(ARGUMENT.findall(form)) for form in russian.split("|") + english.split("|")]
        if any(a != args[0] for a in args):
            self.fault(name, "the forms do not all have the same arguments")
        self.russian_words(name, russian)

    def russian_words(self, key, russian):
        if LATIN.search(without_names(russian)):
            self.fault(key, f"the Russian text \"{russian}\" has Latin letters")

    def suffix_pairs(self, c, path):
        for field, value in c.items():
            if not field.endswith("_rus") or not isinstance(value, str):
                continue
            twin = field[:-4] + "_eng"
            key = f"{join(path, c.get('type'))}.{field[:-4]}"
            if not value:
                self.fault(key, "no Russian text")
            if not c.get(twin):
                self.fault(key, "no English text")
            self.russian_words(key, value)

    def finish(self):
        for path, text in sorted(self.labels.items()):
            if path not in self.paired:
                self.fault(path, f"\"{text}\" is shown in one language (no label pair names the label)")


def data_files():
    scenes = os.path.join(ROOT, "assets", "scenes")
    resources = os.path.join(ROOT, "assets", "resources")
    for folder, is_scene in ((scenes, True), (resources, False)):
        for dirpath, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(".json") or name.endswith(NOT_TREES):
                    continue
                if is_scene and name in SKIPPED_SCENES:
                    continue
                yield os.path.join(dirpath, name), is_scene


def check_data(faults):
    texts, names_used, files = {}, [], 0
    for path, is_scene in data_files():
        rel = os.path.relpath(path, ROOT)
        try:
            with open(path, encoding="utf-8") as f:
                tree = json.load(f)
        except (OSError, ValueError) as e:
            faults.append(f"{rel}: cannot be read: {e}")
            continue
        files += 1
        check = FileCheck(rel, faults, texts, names_used)
        if is_scene:
            for root in tree.get("objects", []):
                check.node(root, "")  # a scene's paths start with the root's name
        else:
            check.node(tree, None)  # a template's paths start below its root
        check.finish()
    for rel, key, name in names_used:
        if name not in texts:
            faults.append(f"{rel}: {key}: names the text \"{name}\", which no LanguageTexts has")
    return files


SET_TEXT = re.compile(r'(?:SetText\(\s*|(?:\.|->)text\s*=\s*)"((?:[^"\\]|\\.)*)"')
WORDS = re.compile(r'\bWords\s+\w+\s*\{\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\}')


def check_code(faults):
    files = 0
    for top in CODE_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, ROOT)
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                files += 1
                for m in SET_TEXT.finditer(source):
                    if has_letters(m.group(1)):
                        line = source.count("\n", 0, m.start()) + 1
                        faults.append(f"{rel}:{line}: \"{m.group(1)}\": a text put on a label in one "
                                      "language")
                for m in WORDS.finditer(source):
                    line = source.count("\n", 0, m.start()) + 1
                    english, russian = m.group(1), m.group(2)
                    if not english or not russian:
                        faults.append(f"{rel}:{line}: words without both languages")
                    elif LATIN.search(without_names(russian)):
                        faults.append(f"{rel}:{line}: the Russian text \"{russian}\" has Latin letters")
    return files


def main():
    faults = []
    data = check_data(faults)
    code = check_code(faults)
    for fault in faults:
        print(fault)
    print(f"texts: {data} data files and {code} source files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
