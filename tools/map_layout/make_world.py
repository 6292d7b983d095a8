#!/usr/bin/env python3
"""Lays out the world map and writes it as scene data and land art.

Usage: make_world.py [--check]

The map is drawn here once, as numbers: every island's place in the climb, the winding path
over it (one path point per level node), its coastline, where its landmarks, trees and waves
stand and how the fog covers it. From that it writes
  content/prefabs/map/world.json          the world template the main scene shows as "Maps"
  content/art/maps/islands/<island>.svg   each island's land, drawn to the coastline
With --check it writes nothing and fails when the written files differ from what it would
write (so a hand edit of either is noticed). docs/map.md tells how to change the map.

Units are world units (the camera shows 10 of them from top to bottom), y grows upwards, and
the path climbs from the bottom of the map to its top. The result is deterministic.
"""

import argparse
import json
import math
import random
import sys
from pathlib import Path

from islands import ISLANDS, SEA_DECOR
from shapes import Polygon, distance_to_segment, resample

ROOT = Path(__file__).resolve().parents[2]
WORLD_FILE = ROOT / "content/prefabs/map/world.json"
ISLAND_ART = ROOT / "content/art/maps/islands"
PICTURES = ROOT / "content/art/pictures.json"

NODE_SPACING = 1.03      # between consecutive nodes on land; a node is 0.64 tall, a step 0.94
CROSSING_STEP = 1.5      # last node of an island -> the sea node -> first node of the next
LAND_MARGIN = 0.75       # land beyond the first and last node of an island
LAND_PPU = 64            # pixels per unit of the land pictures
TILE_PX = 256            # rows of pixels of a tile of land
HALO = 0.55              # shallow water around a coast, in units
RIM = 0.24               # sand between the sea and the grass
SEA_HALF_WIDTH = 12.0    # the sea reaches this far to each side (wide desktop windows)
ITEM_REACH = 1.55       # landmarks stand this far from the middle at most, so phones see them whole
VIP_Y = -15.0            # the laboratory, below the first island
FIRST_BAND_BOTTOM = -12.0
VIP_SEA_TOP = -2.0
BOTTOM_Y = -46.0         # the lowest sea (the camera stops 35 below the first node)


def r3(value):
    return round(value + 0.0, 3)


# --- the path

def island_curve(island, y0):
    """The island's land nodes: a winding line from (0, y0) up, sampled at NODE_SPACING."""
    def point(s, height):
        amplitude = island.amplitude(s)
        x = amplitude * math.sin(2 * math.pi * island.waves * s + island.phase) + island.drift(s)
        return (x, y0 + s * height)

    # Find the height at which the arc holds exactly (count - 1) spacings.
    count = island.nodes
    low, high = 2.0, 60.0
    for _ in range(60):
        height = (low + high) / 2
        fine = [point(i / 2000, height) for i in range(2001)]
        length = sum(math.dist(fine[i], fine[i + 1]) for i in range(2000))
        if length > NODE_SPACING * (count - 1):
            high = height
        else:
            low = height
    fine = [point(i / 4000, height) for i in range(4001)]
    return resample(fine, count)


def lay_out_path():
    """Every path point (one per node) and, per island, the range of its nodes."""
    points, ranges = [], []
    y = 0.0
    for index, island in enumerate(ISLANDS):
        nodes = island_curve(island, y)
        start = len(points)
        points.extend(nodes)
        ranges.append((start, len(points)))
        if index + 1 < len(ISLANDS):
            top = nodes[-1]
            sea = (island.crossing_x, top[1] + math.sqrt(CROSSING_STEP ** 2 - island.crossing_x ** 2))
            points.append(sea)
            y = sea[1] + math.sqrt(CROSSING_STEP ** 2 - sea[0] ** 2)
    return points, ranges


# --- the land

def coastline(island, nodes):
    """The island's coast (outer) and the edge of its grass (inner), as polygons."""
    bottom = nodes[0][1] - LAND_MARGIN
    top = nodes[-1][1] + LAND_MARGIN
    rng = random.Random(island.name)
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(4)]

    def half_widths(s, inset):
        # The ends round off over `cap` units, so the first and last nodes stay well inside.
        from_end = min(s, 1 - s) * (top - bottom)
        envelope = math.sqrt(max(0.0, 1 - (1 - min(from_end / island.cap, 1.0)) ** 2))
        wobble = island.ruggedness * (0.6 * math.sin(2 * math.pi * 3 * s + phases[0]) +
                                      0.4 * math.sin(2 * math.pi * 7 * s + phases[1]))
        wobble_r = island.ruggedness * (0.6 * math.sin(2 * math.pi * 3 * s + phases[2]) +
                                        0.4 * math.sin(2 * math.pi * 7 * s + phases[3]))
        left = max(0.0, (island.left(s) + wobble) * envelope - inset)
        right = max(0.0, (island.right(s) + wobble_r) * envelope - inset)
        return left, right

    def polygon(inset):
        low, high = bottom + inset * 0.8, top - inset * 0.8
        steps = 140
        left_side, right_side = [], []
        for i in range(steps + 1):
            s = i / steps
            y = low + (high - low) * s
            left, right = half_widths((y - bottom) / (top - bottom), inset)
            left_side.append((-left, y))
            right_side.append((right, y))
        return Polygon(left_side + right_side[::-1])

    return polygon(0.0), polygon(RIM)


def check_land(island, coast, nodes, sea_nodes):
    for x, y in nodes:
        margin = coast.inner_distance((x, y))
        if margin < 0.42:
            raise SystemExit(f"{island.name}: the node at ({x:.2f}, {y:.2f}) is {margin:.2f} from the coast")
    for x, y in sea_nodes:
        if coast.contains((x, y)) or coast.distance((x, y)) < 0.35:
            raise SystemExit(f"{island.name}: the sea node at ({x:.2f}, {y:.2f}) touches the land")


# --- what stands on the land

class Clearance:
    """Places things away from the path and from each other."""

    def __init__(self, nodes, segments):
        self.nodes = nodes
        self.segments = segments
        self.taken = []  # (x, y, radius)

    def path_distance(self, p):
        near = min(math.dist(p, n) for n in self.nodes)
        for a, b in self.segments:
            near = min(near, distance_to_segment(p, a, b))
        return near

    def free(self, p, radius, path_gap):
        if self.path_distance(p) < path_gap:
            return False
        return all(math.dist(p, (x, y)) >= radius + r for x, y, r in self.taken)

    def take(self, p, radius):
        self.taken.append((p[0], p[1], radius))


def place_items(island, grass, clearance, rng):
    """The island's landmarks, one in each stretch of the island, where the path leaves room."""
    nodes = clearance.nodes
    bottom, top = nodes[0][1], nodes[-1][1]
    placed = []
    count = len(island.items)
    for index, item in enumerate(island.items):
        low = bottom + (top - bottom) * index / count
        high = bottom + (top - bottom) * (index + 1) / count
        best, best_score = None, -1.0
        for _ in range(900):
            # Within a phone's view (it shows 2.3 units each side of the middle).
            p = (rng.uniform(-ITEM_REACH, ITEM_REACH), rng.uniform(low, high))
            # The picture and the stars above it: the middle, the top and the feet.
            probes = [p, (p[0], p[1] + 0.95), (p[0], p[1] - 0.6), (p[0] - 0.55, p[1]), (p[0] + 0.55, p[1])]
            if not all(grass.contains(q) and grass.inner_distance(q) > 0.12 for q in probes):
                continue
            score = min(clearance.path_distance(q) for q in probes)
            if any(math.dist(p, other) < 2.0 for other in placed):
                continue
            if score > best_score:
                best, best_score = p, score
        if best is None or best_score < 0.5:
            raise SystemExit(f"{island.name}: no room for the item {item.name} between y {low:.1f} and {high:.1f}")
        placed.append(best)
        clearance.take(best, 0.95)
    return placed


def place_decor(island, grass, clearance, rng):
    spots = []
    tries = 0
    while len(spots) < island.decor_count and tries < 6000:
        tries += 1
        bottom, top = clearance.nodes[0][1] - 0.3, clearance.nodes[-1][1] + 0.3
        p = (rng.uniform(-3.6, 3.6), rng.uniform(bottom, top))
        if not grass.contains(p) or grass.inner_distance(p) < 0.22:
            continue
        if not clearance.free(p, 0.3, 0.62):
            continue
        clearance.take(p, 0.3)
        spots.append(p)
    return spots


# --- scene objects

def sprite(sprite_key, order, color=None):
    component = {"type": "SpriteRenderer", "sprite": sprite_key, "sortingOrder": order}
    if color:
        component["color"] = color
    return component


def obj(name, position=None, components=None, children=None, **extra):
    out = {"name": name}
    if position is not None:
        out["position"] = [r3(v) for v in position]
    out.update(extra)
    if components:
        out["components"] = components
    if children:
        out["children"] = children
    return out


def depth(y):
    """Things lower on the map stand in front of things behind them."""
    return 0.5 + y * 0.001


def trail_segment(a, b, centre_y, key, order):
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    angle = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    return obj("step", [mid[0], mid[1] - centre_y, 0.9], [sprite(key, order)], rotation=r3(angle))


def looped(keys, offset, length):
    """The keys of a looping track started `offset` seconds into it (the loop's seam moves)."""
    def value(t):
        for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
            if t0 <= t <= t1:
                return v0 if t1 == t0 else v0 + (v1 - v0) * (t - t0) / (t1 - t0)
        return keys[-1][1]
    seam = (length - offset) % length
    times = sorted({(t - offset) % length for t, _ in keys} | {0.0, length})
    out = [[r3(t), r3(value((t + offset) % length if t < length else offset))] for t in times if abs(t - seam) > 1e-6]
    if 0 < seam < length:
        out += [[r3(seam - 0.001), r3(keys[-1][1])], [r3(seam), r3(keys[0][1])]]
    return sorted(out)


def wave(i, p, centre_y, rng):
    """A glint on the sea that comes and goes as it drifts."""
    length = rng.uniform(2.6, 4.2)
    offset = rng.uniform(0, length)
    alpha = [[0, 0.0], [length * 0.35, 0.85], [length * 0.7, 0.0], [length, 0.0]]
    drift = [[0, p[0]], [length * 0.7, p[0] + 0.25], [length, p[0] + 0.25]]
    animator = {"type": "Animator", "defaultState": "shimmer",
                "states": {"shimmer": {"length": r3(length), "tracks": [
                    {"path": "", "property": "alpha", "keys": looped(alpha, offset, length)},
                    {"path": "", "property": "position.x", "keys": looped(drift, offset, length)}]}},
                "transitions": [{"from": "shimmer", "to": "shimmer"}]}
    scale = r3(rng.uniform(0.8, 1.3))
    return obj(f"wave_{i}", [p[0], p[1] - centre_y, 2.0], [sprite("Maps/wave", -25), animator], scale=scale)


def sea_things(island, centre_y, low, high, coast, rng, blocked):
    """Waves and a few boats in the island's band of sea, off its coast."""
    waves, things = [], []
    for i in range(island.wave_count):
        for _ in range(200):
            reach = 4.8 if rng.random() < 0.7 else SEA_HALF_WIDTH - 1
            p = (rng.uniform(-reach, reach), rng.uniform(low, high))
            if coast.distance(p) > 0.5 and not coast.contains(p) and all(math.dist(p, q) > 0.8 for q in blocked):
                waves.append(wave(i, p, centre_y, rng))
                blocked.append(p)
                break
    for i, key in enumerate(island.sea_decor):
        for _ in range(400):
            side = rng.choice([-1, 1])
            p = (side * rng.uniform(3.6, 8.5), rng.uniform(low + 1, high - 1))
            if coast.distance(p) > 1.0 and not coast.contains(p) and all(math.dist(p, q) > 1.2 for q in blocked):
                bob = {"type": "Animator", "defaultState": "bob",
                       "states": {"bob": {"length": 3.2, "tracks": [
                           {"path": "", "property": "position.y",
                            "keys": [[0, r3(p[1] - centre_y)], [1.6, r3(p[1] - centre_y + 0.06)], [3.2, r3(p[1] - centre_y)]]}]}},
                       "transitions": [{"from": "bob", "to": "bob"}]}
                things.append(obj(f"{key.split('/')[-1]}_{i}", [p[0], p[1] - centre_y, 1.5],
                                  [sprite(key, -22), bob], scale=r3(rng.uniform(0.9, 1.2))))
                blocked.append(p)
                break
    return waves, things


def cloud_cover(island, centre_y, coast, rng):
    """Fog over the whole island: a blanket of cloud, puffs along its edges and over both ends
    (where the straits are), and drifting wisps."""
    xs = [p[0] for p in coast.points]
    ys = [p[1] for p in coast.points]
    width, height = max(xs) - min(xs) + 1.6, max(ys) - min(ys) + 1.4
    middle = (max(ys) + min(ys)) / 2 - centre_y
    # The blanket's billows fill about nine tenths of its picture (8 by 16 units); three of them
    # overlap to cover the island, so that a view of part of it draws part of the fog.
    part = height / 3
    blankets = [obj(f"blanket_{k}", [0, middle + (k - 1) * part, 0], [sprite("Maps/fog_blanket", 0)],
                    scale=[r3(width / 7.0), r3(part * 1.4 / 14.2), 1]) for k in range(3)]
    groups = [obj("clouds_0", [0, 0, 0], children=blankets + [wisps(0, width, height)])]
    ends = [(x, middle + side * height * 0.47) for side in (-1, 1) for x in (-1.6, 1.6)]
    for g in range(1, 4):
        puffs = []
        for k in range(4):
            if g == 1:
                x, y = ends[k]
            else:
                x = rng.choice([-1, 1]) * rng.uniform(width * 0.25, width * 0.5)
                y = middle + rng.uniform(-height * 0.45, height * 0.45)
            puffs.append(obj(f"puff_{k}", [x, y, -0.01 * k], [sprite("Maps/cloud", 0)], scale=r3(rng.uniform(0.8, 1.25))))
        puffs.append(wisps(g, width, height))
        groups.append(obj(f"clouds_{g}", [0, 0, -0.05 * g], children=puffs))
    return obj("cover", [0, 0, -1.0], children=groups)


def wisps(seed, width, height):
    return obj("wisps", [0, 0, -0.2], [{
        "type": "ParticleSystem", "duration": 6, "loop": True, "playOnAwake": True, "startLifetime": 7,
        "startSpeed": 0.12, "startSize": 2.4, "endSizeScale": 1.5, "startColor": "#FFFFFF99", "fadeOut": True,
        "emissionRate": 0.9, "burstCount": 5, "shapeRadius": r3(min(width, height) * 0.45), "spreadDegrees": 360,
        "sprite": "Maps/cloud_puff", "seed": 11 + seed}])


def island_object(island, nodes, sea_after, coast, grass, rng):
    centre_y = (nodes[0][1] + nodes[-1][1]) / 2
    segments = list(zip(nodes, nodes[1:]))
    clearance = Clearance(nodes + ([sea_after] if sea_after else []), segments)
    item_spots = place_items(island, grass, clearance, rng)
    decor_spots = place_decor(island, grass, clearance, rng)

    trail = [trail_segment(a, b, centre_y, "Maps/trail", -15) for a, b in segments]
    if sea_after:
        trail.append(trail_segment(nodes[-1], sea_after, centre_y, "Maps/trail_stones", -15))

    items = []
    for item, p in zip(island.items, item_spots):
        items.append(obj(item.name, [p[0], p[1] - centre_y, 0.4 + p[1] * 0.0001], [
            sprite(f"Maps/Items/{island.name}_{item.name}", 0),
            {"type": "BoxCollider2D", "size": [1.3, 1.5]},
            {"type": "Text", "kind": "World", "text": item.key, "alpha": 0, "fontSize": 0.2},
            {"type": "UpgradeItem"}]))

    decor = []
    for i, p in enumerate(decor_spots):
        key = rng.choices([k for k, _ in island.decor], [w for _, w in island.decor])[0]
        flip = rng.random() < 0.5
        component = sprite(key, -10)
        if flip:
            component["flipX"] = True
        decor.append(obj(f"{key.split('/')[-1]}_{i}", [p[0], p[1] - centre_y, depth(p[1])], [component],
                         scale=r3(rng.uniform(0.85, 1.15))))

    children = [
        land_object(island, coast, centre_y),
        obj("trail", [0, 0, 0], children=trail),
        obj("decor", [0, 0, 0], children=decor),
        obj("levels", [0, 0, 0]),
        obj("items", [0, 0, 0], children=items),
        cloud_cover(island, centre_y, coast, rng),
    ]
    # Boxes over the land where nodes stand: the map files a node under the island it is on.
    colliders = []
    bottom, top = nodes[0][1] - 0.45, nodes[-1][1] + 0.45
    colliders.append({"type": "BoxCollider2D", "size": [7.2, r3(top - bottom)], "offset": [0, r3((top + bottom) / 2 - centre_y)]})
    return obj(island.name, [0, centre_y, 0], colliders, children, tag="MapLand"), centre_y


def coast_bounds(polygon):
    """The land picture's extent: the coast and its shallows, in whole pixels. The shallows are
    blurred past their own width, so the picture leaves twice that room: a blur cut off by the
    picture's edge shows as a straight line across the sea."""
    margin = HALO * 2
    xs = [p[0] for p in polygon.points]
    ys = [p[1] for p in polygon.points]
    xmin, ymin = min(xs) - margin, min(ys) - margin
    width = math.ceil((max(xs) + margin - xmin) * LAND_PPU)
    height = math.ceil((max(ys) + margin - ymin) * LAND_PPU)
    return xmin, xmin + width / LAND_PPU, ymin, ymin + height / LAND_PPU


def sea_band(name, low, high, centre_y, rng, extra=None):
    """What floats on the open sea of one stretch of the map: deeper patches and the rest."""
    # The sea itself is the camera's backdrop on the map (DragCamera's seaColor).
    children = []
    for i in range(3):
        p = (rng.uniform(-9, 9), rng.uniform(low + 1.5, high - 1.5))
        children.append(obj(f"deep_{i}", [p[0], p[1] - centre_y, 4.9], [sprite("Maps/deep_water", -29)],
                            scale=[r3(rng.uniform(2.5, 4.0)), r3(rng.uniform(1.8, 3.0)), 1]))
    if extra:
        children.extend(extra)
    return obj(name, [0, 0, 0], children=children)


# --- the VIP island

def laboratory():
    text = lambda name, y, size, colour, bold=True, wrap=True: obj(name, [0, y, 0], [
        {"type": "Text", "kind": "World", "text": "", "fontSize": size, "bold": bold, "color": colour,
         **({} if wrap else {"wrap": False})}])
    # Puffs along the top and the bottom of the bank, which would otherwise end in a straight edge.
    edge_puffs = obj("clouds_1", [0, 0, -0.05], children=[
        obj(f"puff_{k}", [x, y, -0.01 * k], [sprite("Maps/cloud", 0)], scale=1.0)
        for k, (x, y) in enumerate([(-1.7, 3.3), (1.7, 3.1), (-1.5, -2.55), (1.5, -2.7)])])
    cover = obj("cover", [0, 0, -1.0], children=[
        obj("clouds_0", [0, 0, 0], children=[
            # Wider than a phone shows, so the bank's straight sides stay off the screen.
            obj("blanket", [0, 0.2, 0], [sprite("Maps/fog_blanket", 0)], scale=[1.15, 0.42, 1]),
            wisps(40, 6, 6)]),
        edge_puffs,
        obj("vip_text_obj", [0, 0.4, -0.5], children=[
            text("vip_island_name", 0.85, 0.42, "#6A3FA0", wrap=False),
            text("vip_title", 0.1, 0.7, "#C9931E"),
            text("vip_subtitle", -0.65, 0.3, "#6A5A80", bold=False)]),
    ])
    player_data = obj("player_data", [0, -2.45, -0.6], [sprite("Maps/vip_plate", 0)], children=[
        text("vip_title", 0.3, 0.3, "#FFD45A"),
        text("current_level_title", -0.02, 0.22, "#FFFFFF", bold=False),
        text("current_level", -0.34, 0.3, "#FFFFFF")])
    building = obj("zorel_building_container", [0, 0.55, 0.2], [sprite("Maps/laboratory", 0)])
    explosion = {"type": "Animator", "defaultState": "idle",
                 "states": {"idle": {"length": 0, "tracks": []},
                            "explosion": {"length": 4.5, "tracks": [
                                {"path": "items/zorel_building_container", "property": "rotation",
                                 "keys": [[0, 0], [0.3, -4], [0.6, 4], [0.9, -6], [1.2, 6], [1.8, -8], [2.6, 0]]},
                                {"path": "items/zorel_building_container", "property": "scale.y",
                                 "keys": [[0, 1], [2.4, 1], [3.6, 0.05]]},
                                {"path": "items/zorel_building_container", "property": "alpha",
                                 "keys": [[0, 1], [3.0, 1], [4.4, 0]]},
                                {"path": "dust", "property": "active", "keys": [[0, 1], [4.5, 1]]}]}},
                 "transitions": [{"from": "*", "trigger": "explosion", "to": "explosion"}]}
    dust = obj("dust", [0, 0.2, -0.3], [{
        "type": "ParticleSystem", "duration": 3, "loop": False, "playOnAwake": True, "startLifetime": 2.2,
        "startSpeed": 1.2, "startSize": 0.9, "endSizeScale": 2.2, "startColor": "#E9DDF7CC", "fadeOut": True,
        "emissionRate": 14, "burstCount": 12, "shapeRadius": 1.2, "spreadDegrees": 160, "gravity": -0.2,
        "sprite": "Maps/cloud_puff", "seed": 7}], active=False)
    lab = obj("the_laboratory", [0, 0, 0], [explosion], [
        obj("rock", [0, -0.6, 0.6], [sprite("Maps/vip_rock", -20)]),
        obj("items", [0, 0, 0], children=[building]),
        obj("tap_area", [0, 0.3, 0.1], [{"type": "BoxCollider2D", "size": [3.6, 3.6]}, {"type": "VIPLevel"}]),
        player_data,
        dust,
        cover,
    ])
    return lab


# --- the whole world

def build():
    points, ranges = lay_out_path()
    rng = random.Random(7)
    islands, art = [], {}
    centres = []
    for index, island in enumerate(ISLANDS):
        start, end = ranges[index]
        nodes = points[start:end]
        sea_before = points[start - 1] if start > 0 else None
        sea_after = points[end] if end < len(points) else None
        coast, grass = coastline(island, nodes)
        check_land(island, coast, nodes, [p for p in (sea_before, sea_after) if p])
        shape, y = island_object(island, nodes, sea_after, coast, grass, rng)
        islands.append((shape, coast, nodes, sea_after))
        centres.append(y)
        art[island.name] = land_svg(island, coast, grass, nodes)

    # Sea bands: each island's runs from the strait below it to the strait above it.
    bounds = []
    for index, (_, coast, nodes, sea_after) in enumerate(islands):
        low = FIRST_BAND_BOTTOM if index == 0 else bounds[-1][1]
        high = sea_after[1] if sea_after else nodes[-1][1] + 22
        bounds.append((low, high))
    blocked = list(points)
    children = []
    for index, ((shape, coast, nodes, _), island) in enumerate(zip(islands, ISLANDS)):
        low, high = bounds[index]
        waves, things = sea_things(island, centres[index], low, high, coast, rng, blocked)
        shape["children"].insert(0, sea_band("sea_band", low, high, centres[index], rng, waves + things))
        children.append(shape)

    sea_collider = obj("collider", [0, 0, 1.0], [{"type": "BoxCollider2D", "size": [SEA_HALF_WIDTH * 2, 1000]}], tag="Sea")
    sea = obj("sea", [0, 0, 0], children=[sea_collider, obj("levels", [0, 0, 0])])
    # The laboratory's sea reaches up under the first island's, so that the sea stays whole
    # whichever of the two is hidden for being far from the view.
    vip_low, vip_high = BOTTOM_Y, VIP_SEA_TOP
    vip_sea = sea_band("sea_band", vip_low, vip_high, VIP_Y, rng, lower_sea_things(rng, vip_low, vip_high))
    vip = obj("vip", [0, VIP_Y, 0], children=[vip_sea, laboratory()])

    path = obj("path", [0, 0, 0], [{"type": "PathCreator", "levelTemplate": "map/level_node",
                                    "fogBlockTemplate": "map/fog_block", "userPin": "user_pin",
                                    "tempLevels": "temp_levels"}],
               [obj(f"point_{i + 1:03d}", [x, y, 0]) for i, (x, y) in enumerate(points)])
    pin = obj("user_pin", [1.1, 0.05, 0], children=[
        obj("pin_image", [-0.75, 0, -0.3], [sprite("Maps/player_pin", 0)]),
        obj("user_img_container", [-0.75, 0.41, -0.25], [{"type": "Canvas", "renderMode": "World", "sortingOrder": 0}],
            [obj("user_img", None, [{"type": "Image", "raycastTarget": False, "preserveAspect": True}],
                 rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, active=False)],
            rect={"size": [100, 100]}, scale=0.0031)])
    world = obj("Maps", [0, 0, 0], [{"type": "MapTaps"}], [
        path,
        obj("map", [0, 0, 0], children=[sea] + children),
        obj("fogs", [0, 0, 0]),
        vip,
        pin,
        obj("temp_levels", [0, 0, 0]),
    ], active=False)
    return world, art, points, ranges


def lower_sea_things(rng, low, high):
    things = []
    for i, (key, x, y) in enumerate(SEA_DECOR):
        things.append(obj(f"{key.split('/')[-1]}_{i}", [x, y - VIP_Y, 1.5], [sprite(key, -22)]))
    for i in range(10):
        p = (rng.uniform(-9, 9), rng.uniform(low + 2, high - 1))
        things.append(wave(100 + i, p, VIP_Y, rng))
    return things


def picture_size(svg):
    width = int(svg.split('width="', 1)[1].split('"', 1)[0])
    height = int(svg.split('height="', 1)[1].split('"', 1)[0])
    return width, height


def land_tiles(height):
    """The rows of pixels of each tile of a land picture, top first."""
    return [(top, min(TILE_PX, height - top)) for top in range(0, height, TILE_PX)]


def island_pictures(pictures, art):
    """The picture list with the tiles of the island lands, sized to their drawings."""
    lines = pictures.split("\n")
    at = next(i for i, line in enumerate(lines) if '"key": "Maps/Islands/' in line)
    lines = [line for line in lines if '"key": "Maps/Islands/' not in line]
    for name in [island.name for island in ISLANDS]:
        width, height = picture_size(art[name])
        for index, (top, rows) in enumerate(land_tiles(height)):
            layer = {"svg": f"maps/islands/{name}.svg", "rect": [0, -top, width, height], "crop": True}
            entry = {"key": f"Maps/Islands/{name}_{index}", "size": [width, rows], "pixelsPerUnit": LAND_PPU,
                     "layers": [layer], "about": f"Tile {index} of the land of {name.replace('_', ' ')} (drawn by tools/map_layout)."}
            lines.insert(at, "  " + json.dumps(entry, ensure_ascii=False) + ",")
            at += 1
    return "\n".join(lines)


def land_object(island, coast, centre_y):
    """The land in tiles, so that only what the view shows is drawn."""
    xmin, xmax, ymin, ymax = coast_bounds(coast)
    height = round((ymax - ymin) * LAND_PPU)
    tiles = []
    for index, (top, rows) in enumerate(land_tiles(height)):
        y = ymax - (top + rows / 2) / LAND_PPU
        tiles.append(obj(f"tile_{index}", [(xmin + xmax) / 2, y - centre_y, 0],
                         [sprite(f"Maps/Islands/{island.name}_{index}", -20)]))
    return obj("land", [0, 0, 3.0], children=tiles)


def land_svg(island, coast, grass, nodes):
    from land_art import draw_land
    return draw_land(island, coast, grass, nodes, coast_bounds(coast), LAND_PPU, HALO)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the written files are out of date")
    args = parser.parse_args()
    world, art, points, ranges = build()
    outputs = {WORLD_FILE: json.dumps(world, ensure_ascii=False, separators=(",", ":")) + "\n"}
    for name, svg in art.items():
        outputs[ISLAND_ART / f"{name}.svg"] = svg
    outputs[PICTURES] = island_pictures(PICTURES.read_text(encoding="utf-8"), art)
    stale = [path for path, text in outputs.items() if not path.exists() or path.read_text(encoding="utf-8") != text]
    if args.check:
        for path in stale:
            print(f"{path.relative_to(ROOT)} is not what make_world.py writes", file=sys.stderr)
        return 1 if stale else 0
    for path, text in outputs.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    for (start, end), island in zip(ranges, ISLANDS):
        print(f"{island.name:15s} nodes {start + 1:3d} to {end:3d}")
    print(f"{len(points)} path points")
    return 0


if __name__ == "__main__":
    sys.exit(main())
