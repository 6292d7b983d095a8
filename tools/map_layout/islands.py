"""The twelve islands of the world map, bottom to top, as the path meets them.

Each island says how its path winds (waves and amplitude over its height, s = 0 at its first
node, 1 at its last), how wide its land reaches on each side of the middle, the colours of its
land, its landmarks (the upgrade items, each with the localization key of its description), the
trees and animals that stand about, and what floats in its sea.
"""

import math
from dataclasses import dataclass, field


def bump(s, at, width):
    return math.exp(-((s - at) / width) ** 2)


@dataclass
class Item:
    name: str
    key: str


@dataclass
class Island:
    name: str
    waves: float
    amplitude: object
    left: object
    right: object
    land_south: str
    land_north: str
    rim: str
    patches: list
    items: list
    decor: list
    nodes: int = 29
    phase: float = 0.0
    drift: object = lambda s: 0.0
    crossing_x: float = 0.3
    cap: float = 2.2
    ruggedness: float = 0.12
    river: str = ""
    decor_count: int = 26
    wave_count: int = 16
    sea_decor: list = field(default_factory=list)


def const(value):
    return lambda s: value


def deco(*names):
    return [(f"Maps/Deco/{name}", weight) for name, weight in names]


ISLANDS = [
    Island("united_kingdom", 3.5, const(1.35),
           lambda s: 2.35 + 0.7 * bump(s, 0.84, 0.1) + 0.5 * bump(s, 0.36, 0.07) + 0.55 * bump(s, 0.06, 0.05),
           lambda s: 2.25 + 0.55 * bump(s, 0.46, 0.12) - 0.2 * bump(s, 0.72, 0.08),
           "#5DB23A", "#7CCB4C", "#F1DCA2", ["#6BBE43", "#8ED85A", "#A5DD6B", "#4FA235"],
           [Item("big_ben", "ITEM_UK_BIG_BEN"), Item("double_decker", "ITEM_UK_DOUBLE_DECKER"),
            Item("phone_box", "ITEM_UK_PHONE_BOX"), Item("castle", "ITEM_UK_CASTLE")],
           deco(("tree", 5), ("pine", 1), ("sheep", 3), ("house", 2), ("flowers", 2), ("herb", 2)),
           crossing_x=-0.35, cap=2.4, ruggedness=0.1,
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/ship", "Maps/Deco/sailboat"]),
    Island("egypt", 3.5, const(1.45), const(3.0), const(3.05),
           "#E3B862", "#F4D58A", "#F8E6B8", ["#EACB7C", "#F7DE9C", "#D9AA55"],
           [Item("pyramids", "ITEM_EGYPT_PYRAMIDS"), Item("sphinx", "ITEM_EGYPT_SPHINX"),
            Item("obelisk", "ITEM_EGYPT_OBELISK")],
           deco(("palm", 5), ("camel", 3), ("crocodile", 1), ("rock", 2), ("herb", 1)),
           phase=math.pi, crossing_x=0.3, cap=1.2, ruggedness=0.04, river="#3FA9E0",
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/dolphin"]),
    Island("greenland", 3.0, const(1.4), lambda s: 2.95 + 0.3 * bump(s, 0.6, 0.2), const(3.1),
           "#D6EAF6", "#FFFFFF", "#E8F3F9", ["#C4E0F2", "#EEF7FC", "#B3D6EC", "#A9C9A2"],
           [Item("fishing_hut", "ITEM_GREENLAND_FISHING_HUT"), Item("igloo", "ITEM_GREENLAND_IGLOO"),
            Item("colourful_houses", "ITEM_GREENLAND_HOUSES")],
           deco(("polar_bear", 2), ("deer", 2), ("snowy_pine", 4), ("rock", 2), ("seal", 1)),
           crossing_x=-0.3, cap=2.4, ruggedness=0.28,
           sea_decor=["Maps/Deco/kayak", "Maps/Deco/whale", "Maps/Deco/iceberg", "Maps/Deco/iceberg"]),
    Island("usa", 3.5, const(1.5), const(3.4), lambda s: 3.25 + 0.6 * bump(s, 0.12, 0.06),
           "#6BB640", "#98D65A", "#F1DCA2", ["#E8C77E", "#86CB4F", "#B2DE74", "#5FA43A"],
           [Item("liberty_statue", "ITEM_USA_LIBERTY"), Item("skyscraper", "ITEM_USA_SKYSCRAPER"),
            Item("golden_gate", "ITEM_USA_GOLDEN_GATE")],
           deco(("tree", 4), ("pine", 2), ("bison", 2), ("cactus", 1), ("house", 2), ("corn", 1)),
           phase=math.pi, crossing_x=0.35, cap=1.6, ruggedness=0.1,
           sea_decor=["Maps/Deco/ship", "Maps/Deco/sailboat", "Maps/Deco/dolphin"]),
    Island("australia", 3.5, const(1.4), const(3.1), lambda s: 3.15 + 0.5 * bump(s, 0.9, 0.07),
           "#D9783E", "#E89A4E", "#F4DCA6", ["#C9652F", "#F0AE62", "#8CCB5A", "#E3874A"],
           [Item("opera_house", "ITEM_AUSTRALIA_OPERA_HOUSE"), Item("red_rock", "ITEM_AUSTRALIA_RED_ROCK"),
            Item("harbour_bridge", "ITEM_AUSTRALIA_HARBOUR_BRIDGE")],
           deco(("kangaroo", 3), ("koala", 1), ("palm", 2), ("cactus", 1), ("rock", 2), ("herb", 2)),
           crossing_x=-0.3, cap=2.8, ruggedness=0.14,
           sea_decor=["Maps/Deco/whale", "Maps/Deco/sailboat", "Maps/Deco/dolphin"]),
    Island("israel", 4.0, lambda s: 0.55 + 0.5 * s, lambda s: 1.55 + 0.9 * s, lambda s: 1.6 + 0.85 * s,
           "#E9C983", "#96CE62", "#F6E3B4", ["#B9DA7A", "#E2BE72", "#7FC04E", "#F0D694"],
           [Item("old_city_walls", "ITEM_ISRAEL_OLD_CITY_WALLS"), Item("citadel", "ITEM_ISRAEL_CITADEL"),
            Item("windmill", "ITEM_ISRAEL_WINDMILL")],
           deco(("palm", 3), ("olive", 3), ("camel", 1), ("oranges", 2), ("flowers", 1), ("rock", 1)),
           phase=math.pi, crossing_x=0.3, cap=2.2, ruggedness=0.08, decor_count=18,
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/ship"]),
    Island("france", 3.5, const(1.5), lambda s: 3.25 - 1.05 * abs(2 * s - 1), lambda s: 3.2 - 1.0 * abs(2 * s - 1),
           "#74BF45", "#9ED663", "#F1DCA2", ["#B59AE0", "#8CCB52", "#C7E07A", "#6AAE3E"],
           [Item("eiffel_tower", "ITEM_FRANCE_EIFFEL_TOWER"), Item("arc_de_triomphe", "ITEM_FRANCE_ARC"),
            Item("chateau", "ITEM_FRANCE_CHATEAU")],
           deco(("tree", 3), ("grapes", 2), ("sunflower", 2), ("house", 2), ("cow", 2), ("blossom", 1)),
           crossing_x=-0.3, cap=1.2, ruggedness=0.06,
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/sailboat", "Maps/Deco/ship"]),
    Island("india", 3.5, lambda s: 0.45 + 1.05 * s, lambda s: 1.45 + 2.0 * s, lambda s: 1.45 + 2.05 * s,
           "#8FBF4A", "#B9D46A", "#F3DDA4", ["#E8B25A", "#A7CE5C", "#7DB442", "#D9C36A"],
           [Item("domed_palace", "ITEM_INDIA_DOMED_PALACE"), Item("india_gate", "ITEM_INDIA_GATE"),
            Item("lotus_temple", "ITEM_INDIA_LOTUS_TEMPLE")],
           deco(("elephant", 2), ("peacock", 2), ("palm", 3), ("tree", 2), ("blossom", 1), ("tiger", 1)),
           phase=math.pi, crossing_x=0.3, cap=2.0, ruggedness=0.1, river="#4DB6E6",
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/whale"]),
    Island("morocco", 3.5, const(1.45), const(2.9), lambda s: 2.85 + 0.45 * bump(s, 0.85, 0.1),
           "#D9955A", "#EDB877", "#F6E0B0", ["#C98447", "#F2C98A", "#8FBE5A", "#B9815A"],
           [Item("riad_gate", "ITEM_MOROCCO_RIAD_GATE"), Item("minaret", "ITEM_MOROCCO_MINARET"),
            Item("kasbah", "ITEM_MOROCCO_KASBAH")],
           deco(("palm", 4), ("camel", 3), ("tent", 1), ("mountain", 2), ("rock", 1)),
           crossing_x=-0.3, cap=2.0, ruggedness=0.1,
           sea_decor=["Maps/Deco/sailboat", "Maps/Deco/dolphin"]),
    Island("mexico", 3.5, lambda s: 1.05 + 0.45 * s, lambda s: 2.2 + 1.2 * s,
           lambda s: 2.05 + 1.3 * s + 0.85 * bump(s, 0.14, 0.07),
           "#6DB446", "#EBC77F", "#F4DDA8", ["#E0B066", "#8CC957", "#C6D877", "#5E9F3A"],
           [Item("stepped_pyramid", "ITEM_MEXICO_STEPPED_PYRAMID"), Item("hacienda", "ITEM_MEXICO_HACIENDA"),
            Item("cathedral", "ITEM_MEXICO_CATHEDRAL")],
           deco(("cactus", 4), ("palm", 2), ("parrot", 2), ("corn", 1), ("rock", 1), ("tree", 1)),
           phase=math.pi, crossing_x=0.3, cap=2.4, ruggedness=0.12,
           sea_decor=["Maps/Deco/ship", "Maps/Deco/dolphin", "Maps/Deco/sailboat"]),
    Island("russia", 3.0, const(1.5), const(3.7), const(3.8),
           "#5E9E5C", "#F4F9FC", "#E9EEE5", ["#7DB278", "#DDEBF2", "#4F8C50", "#C7DCE6"],
           [Item("onion_domes", "ITEM_RUSSIA_ONION_DOMES"), Item("kremlin_tower", "ITEM_RUSSIA_KREMLIN_TOWER"),
            Item("izba", "ITEM_RUSSIA_IZBA")],
           deco(("pine", 4), ("snowy_pine", 3), ("bear", 2), ("deer", 1), ("house", 1)),
           crossing_x=-0.3, cap=1.8, ruggedness=0.2,
           sea_decor=["Maps/Deco/ship", "Maps/Deco/iceberg", "Maps/Deco/whale"]),
    Island("china", 5.0, const(1.5), lambda s: 3.3 + 0.35 * bump(s, 0.7, 0.15), lambda s: 3.0 + 0.55 * bump(s, 0.4, 0.15),
           "#67B23E", "#8FCF5C", "#F1DCA2", ["#7CC24C", "#A8D96E", "#5A9E37", "#B4CFA0"],
           [Item("pagoda", "ITEM_CHINA_PAGODA"), Item("great_wall", "ITEM_CHINA_GREAT_WALL"),
            Item("temple_of_heaven", "ITEM_CHINA_TEMPLE_OF_HEAVEN"), Item("moon_bridge", "ITEM_CHINA_MOON_BRIDGE"),
            Item("lantern_gate", "ITEM_CHINA_LANTERN_GATE")],
           deco(("panda", 2), ("bamboo", 3), ("blossom", 3), ("lantern", 1), ("mountain", 2), ("tree", 1)),
           nodes=40, phase=math.pi, cap=2.6, ruggedness=0.14, river="#4DB6E6", decor_count=34,
           sea_decor=["Maps/Deco/junk", "Maps/Deco/sailboat", "Maps/Deco/whale"]),
]

# The open sea below the first island, around the laboratory: (picture, x, y).
SEA_DECOR = [
    ("Maps/Deco/ship", -5.5, -8.0), ("Maps/Deco/whale", 4.8, -20.0), ("Maps/Deco/sailboat", 2.6, -9.5),
    ("Maps/Deco/dolphin", -3.2, -22.5), ("Maps/Deco/sailboat", -2.4, -30.5), ("Maps/Deco/whale", 3.1, -35.0),
    ("Maps/Deco/lighthouse_rock", -1.7, -2.6), ("Maps/Deco/sailboat", 1.4, -4.4), ("Maps/Deco/dolphin", -0.6, -6.2),
]
