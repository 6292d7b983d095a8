"""Plane geometry for laying out the map: polygons, distances and resampling by arc length."""

import math


def distance_to_segment(p, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / length))
    return math.dist(p, (ax + t * dx, ay + t * dy))


def resample(points, count):
    """`count` points along a polyline, evenly spaced by arc length, ends included."""
    lengths = [0.0]
    for a, b in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.dist(a, b))
    total = lengths[-1]
    out, j = [], 0
    for i in range(count):
        target = total * i / (count - 1)
        while j + 1 < len(lengths) - 1 and lengths[j + 1] < target:
            j += 1
        span = lengths[j + 1] - lengths[j]
        t = 0.0 if span == 0 else (target - lengths[j]) / span
        a, b = points[j], points[j + 1]
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


class Polygon:
    def __init__(self, points):
        self.points = points

    def edges(self):
        pts = self.points
        return zip(pts, pts[1:] + pts[:1])

    def contains(self, p):
        x, y = p
        inside = False
        for (ax, ay), (bx, by) in self.edges():
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside

    def distance(self, p):
        """To the outline, inside or out."""
        return min(distance_to_segment(p, a, b) for a, b in self.edges())

    def inner_distance(self, p):
        """How deep inside the outline the point lies; 0 outside."""
        return self.distance(p) if self.contains(p) else 0.0
