"""The land of an island as an SVG picture: shallow water and surf around the coast, a sandy
rim with a little cliff below it, the grass (or sand, or ice) shading from south to north, soft
fields of other colours, an optional river and a speckle of tufts."""

import math
import random

SHALLOW = "#86E0F3"
CLIFF_DARKEN = 0.78


def darker(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#{:02X}{:02X}{:02X}".format(*(max(0, min(255, int(c * factor))) for c in (r, g, b)))


class Canvas:
    def __init__(self, bounds, ppu):
        self.xmin, self.xmax, self.ymin, self.ymax = bounds
        self.ppu = ppu
        self.width = round((self.xmax - self.xmin) * ppu)
        self.height = round((self.ymax - self.ymin) * ppu)

    def px(self, p):
        return ((p[0] - self.xmin) * self.ppu, (self.ymax - p[1]) * self.ppu)

    def path(self, points):
        """A smooth closed path through the points (Catmull-Rom as cubic Béziers)."""
        pts = [self.px(p) for p in points]
        n = len(pts)
        out = [f"M{pts[0][0]:.1f} {pts[0][1]:.1f}"]
        for i in range(n):
            p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            out.append(f"C{c1[0]:.1f} {c1[1]:.1f} {c2[0]:.1f} {c2[1]:.1f} {p2[0]:.1f} {p2[1]:.1f}")
        return " ".join(out) + " Z"


def thin(points, keep=3):
    return points[::keep]


def river(island, grass, canvas, rng):
    """A river winding across the island from one coast to the other."""
    ys = [p[1] for p in grass.points]
    low, high = min(ys), max(ys)
    y0 = low + (high - low) * rng.uniform(0.2, 0.35)
    y1 = low + (high - low) * rng.uniform(0.65, 0.8)
    points = []
    for i in range(41):
        t = i / 40
        y = y0 + (y1 - y0) * t
        x = -4.5 + 9 * t + 0.6 * math.sin(t * math.pi * 3 + rng.uniform(0, 1))
        points.append(canvas.px((x, y)))
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points)
    bank = "#8FD16A" if island.name == "egypt" else darker(island.land_south, 1.08)
    width = 0.2 * canvas.ppu
    return (f'<path d="{d}" fill="none" stroke="{bank}" stroke-width="{width * 2.6:.1f}" stroke-linecap="round" '
            f'stroke-linejoin="round" opacity="0.9" filter="url(#soft)"/>'
            f'<path d="{d}" fill="none" stroke="{island.river}" stroke-width="{width:.1f}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="{width * 0.3:.1f}" stroke-linecap="round" '
            f'opacity="0.45" transform="translate(-2 -2)"/>')


def fields(island, grass, canvas, rng):
    xs = [p[0] for p in grass.points]
    ys = [p[1] for p in grass.points]
    out = []
    for _ in range(18):
        x, y = rng.uniform(min(xs), max(xs)), rng.uniform(min(ys), max(ys))
        cx, cy = canvas.px((x, y))
        rx, ry = rng.uniform(0.5, 1.5) * canvas.ppu, rng.uniform(0.35, 1.0) * canvas.ppu
        colour = rng.choice(island.patches)
        angle = rng.uniform(-30, 30)
        out.append(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{colour}" '
                   f'opacity="0.55" transform="rotate({angle:.1f} {cx:.1f} {cy:.1f})" filter="url(#soft)"/>')
    for _ in range(260):
        x, y = rng.uniform(min(xs), max(xs)), rng.uniform(min(ys), max(ys))
        cx, cy = canvas.px((x, y))
        light = rng.random() < 0.5
        colour = "#FFFFFF" if light else "#000000"
        out.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{rng.uniform(1.2, 2.6):.1f}" fill="{colour}" '
                   f'opacity="{0.16 if light else 0.09}"/>')
    return out


def draw_land(island, coast, grass, nodes, bounds, ppu, halo):
    canvas = Canvas(bounds, ppu)
    rng = random.Random(island.name + "/land")
    coast_d = canvas.path(thin(coast.points))
    grass_d = canvas.path(thin(grass.points))
    cliff = darker(island.rim, CLIFF_DARKEN)
    halo_px = halo * ppu
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {canvas.width} {canvas.height}" '
        f'width="{canvas.width}" height="{canvas.height}">',
        f'  <!-- The land of {island.name}, drawn by tools/map_layout/make_world.py to its coastline. -->',
        '  <defs>',
        f'    <linearGradient id="grass" x1="0" y1="1" x2="0" y2="0">'
        f'<stop offset="0" stop-color="{island.land_south}"/><stop offset="1" stop-color="{island.land_north}"/>'
        f'</linearGradient>',
        '    <filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="7"/></filter>',
        f'    <filter id="halo" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="{halo_px * 0.35:.1f}"/></filter>',
        '    <filter id="edge"><feGaussianBlur stdDeviation="2.5"/></filter>',
        f'    <clipPath id="inside"><path d="{grass_d}"/></clipPath>',
        '  </defs>',
        f'  <path d="{coast_d}" fill="{SHALLOW}" stroke="{SHALLOW}" stroke-width="{halo_px * 1.3:.1f}" '
        f'stroke-linejoin="round" opacity="0.7" filter="url(#halo)"/>',
        f'  <path d="{coast_d}" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linejoin="round" opacity="0.65" filter="url(#edge)"/>',
        f'  <path d="{coast_d}" fill="{cliff}" transform="translate(0 7)"/>',
        f'  <path d="{coast_d}" fill="{island.rim}"/>',
        f'  <path d="{grass_d}" fill="url(#grass)"/>',
        '  <g clip-path="url(#inside)">',
    ]
    parts += ["    " + f for f in fields(island, grass, canvas, rng)]
    if island.river:
        parts.append("    " + river(island, grass, canvas, rng))
    parts += [
        f'    <path d="{grass_d}" fill="none" stroke="#000000" stroke-width="14" opacity="0.10" filter="url(#edge)"/>',
        '  </g>',
        f'  <path d="{grass_d}" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.35" transform="translate(0 -2)"/>',
        '</svg>',
        '',
    ]
    return "\n".join(parts)
