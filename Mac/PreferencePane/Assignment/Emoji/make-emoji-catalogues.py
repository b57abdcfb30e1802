#!/usr/bin/python3
"""Writes the emoji picker's nine catalogues, EmojiDatabase_<locale>.txt, into a folder.

Each catalogue keeps the lines of Unicode's emoji-test.txt (Debian's unicode-data) as they
are, group and subgroup names in English, with each emoji's name in the catalogue's
language: the CLDR short name of unicode-cldr-core's annotations (derived annotations for
sequences), else the English one. The eight emoji of the picker's recommended section carry
the names the picker looks them up by in that language.

usage: make-emoji-catalogues.py EMOJI_TEST_TXT CLDR_COMMON_DIR OUTPUT_DIR
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

# Catalogue identifier -> CLDR annotation files, most specific last.
LOCALES = {
    "en_EN": None,
    "zh_CN": ["zh"],
    "zh_TW": ["zh", "zh_Hant"],
    "de_DE": ["de"],
    "es_ES": ["es"],
    "fr_FR": ["fr"],
    "it_IT": ["it"],
    "ja_JP": ["ja"],
    "nl_NL": ["nl"],
}

# The recommended emoji, in the order of the picker's table of names.
RECOMMENDED_CODES = ["1F602", "1F60D", "1F604", "1F62D", "1F525", "1F64F", "2764 FE0F", "1F44D"]
RECOMMENDED_NAMES = {
    "zh_CN": ["笑哭", "心形眼笑脸", "眯眼笑脸", "大声哭泣的脸", "火", "双手合十", "红心", "赞"],
    "zh_TW": ["喜極而泣", "心花怒放", "大笑", "嚎啕大哭", "火焰", "雙手合十", "紅心", "拇指向上"],
    "de_DE": ["Gesicht mit Freudentränen", "Lachendes Gesicht mit Herzaugen", "Grinsendes Gesicht mit lächelnden Augen",
              "Laut weinendes Gesicht", "Feuer", "Gefaltete Hände", "Rotes Herz", "Daumen hoch"],
    "es_ES": ["cara con lágrimas de alegría", "cara sonriente y ojos de corazón", "sonrisa amplia con ojos alegres",
              "cara llorando a lágrima viva", "fuego", "manos juntas", "corazón rojo", "pulgar hacia arriba"],
    "fr_FR": ["visage avec des larmes de joie", "visage qui sourit avec les yeux en cœur",
              "visage au large sourire et aux yeux souriants", "visage qui pleure à chaudes larmes", "feu",
              "mains qui prient", "cœur rouge", "pouce vers le haut"],
    "it_IT": ["faccina con lacrime di felicità", "faccina sorridente con occhi a forma di cuore",
              "faccina che ride con occhi sorridenti", "faccina che piange a dirotto", "fuoco", "mani giunte",
              "cuore rosso", "pollice su"],
    "ja_JP": ["うれし泣きの顔", "ハート形の目の笑顔", "にこやかな目のニヤリ顔", "大声で泣く顔", "火", "組んだ手", "赤いハート",
              "サムズアップ"],
    "nl_NL": ["gezicht met tranen van vreugde", "glimlachend gezicht met hartjesogen", "grijnzend gezicht met lachende ogen",
              "hard huilend gezicht", "vuur", "gevouwen handen", "rood hart", "duim omhoog"],
}

EMOJI_LINE = re.compile(r"^([0-9A-Fa-f ]+?)\s*;\s*([a-z-]+)\s*# (\S+) (E\d+\.\d+) (.*)$")


def short_names(cldr_dir, files):
    names = {}
    for folder in ("annotations", "annotationsDerived"):
        for name in files:
            path = os.path.join(cldr_dir, folder, name + ".xml")
            if not os.path.exists(path):
                continue
            for node in ET.parse(path).getroot().iter("annotation"):
                if node.get("type") == "tts" and node.text and node.text.strip() != "↑↑↑":
                    names[node.get("cp")] = node.text.strip()
    return names


def localized(names, emoji):
    return names.get(emoji) or names.get(emoji.replace("\ufe0f", ""))


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    emoji_test, cldr_dir, output = argv[1:]
    with open(emoji_test, encoding="utf-8") as source:
        lines = source.read().split("\n")
    os.makedirs(output, exist_ok=True)
    for identifier, files in LOCALES.items():
        names = short_names(cldr_dir, files) if files else {}
        fixed = dict(zip(RECOMMENDED_CODES, RECOMMENDED_NAMES.get(identifier, [])))
        taken = set(fixed.values())
        out = []
        for line in lines:
            match = EMOJI_LINE.match(line)
            if match:
                code = match.group(1).strip()
                name = fixed.get(code)
                if not name:
                    name = localized(names, match.group(3)) or match.group(5)
                    # A recommended name names its one emoji only; another keeps its English name.
                    if name in taken:
                        name = match.group(5)
                line = line[: match.start(5)] + name
            out.append(line)
        target = os.path.join(output, "EmojiDatabase_%s.txt" % identifier)
        with open(target + ".tmp", "w", encoding="utf-8") as sink:
            sink.write("\n".join(out))
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv)
