#!/usr/bin/env python3
"""Lays out the course files 1.json to 50.json from the stage curve below.

Each stage is one row of CURVE: its difficulty, its look, whether the hole starts
at level 1, and the features it shows. The layout itself follows one rule for
every level: the things that feed the gauge stand on one winding line a steering
player can follow, and everything else (bombs, scenery, the far side of a divider)
stands clear of it. The line is what makes a stage readable; the features are what
make it differ. Run it from anywhere; then run stage-gen.

    tools/courses/lay_out.py            # rewrites tools/courses/N.json
    tools/courses/lay_out.py --table build/release/hole-author
                                        # prints the curve table for docs/stages.md
"""

import argparse
import json
import math
import pathlib
import random
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent

# Road half-width per hole level, less a margin: copies must stand inside it.
ROAD = {0: 5.0 - 0.5, 1: 7.0 - 0.5, 2: 8.5 - 0.5}
# The hole's largest radius at each level (the gauge widens it).
RADIUS = {0: 1.6, 1: 2.4, 2: 3.6}
SPEED = {0: 8.0, 1: 8.8, 2: 9.6}
# Spacing along the line, and the things that feed the gauge, per level.
EVERY = {0: 1.5, 1: 2.8, 2: 5.5}
FOOD = {
    0: ["Cone", "Barrel", "Crate", "Jelly Cube", "Jelly Ball", "Hydrant", "Bush", "Mailbox"],
    1: ["Car", "Van", "Tree", "Bench", "Kiosk", "Jelly Stack"],
    2: ["House", "Tower", "Shop", "Bus", "Big Tree", "Jelly Dome"],
}
BOMB = {0: "Bomb", 1: "Bomb Big", 2: "Bomb Huge"}
BOMB_RADIUS = {0: 0.4, 1: 0.65, 2: 1.4}
SCENERY = {0: ["Flower Pot", "Lamp Post"], 1: ["Street Lamp"], 2: ["Billboard"]}
CHASER = {0: "Puppy", 1: "Dog"}
FLEER = {0: "Kitten", 1: "Sheep"}
SLIDER = {0: "Cart", 1: "Trailer"}
THEMES = ["T1", "T2", "T3"]
END_THEMES = ["ANIMAL", "AIRPLANE", "VEHICLE"]
DIFFICULTIES = {"E": "EASY", "N": "NORMAL", "H": "HARD", "C": "CHEAT"}
# Share of level-2 safe obstacles that fills the last gauge.
LAST_RATIO = {"EASY": 0.6, "NORMAL": 1.0, "HARD": 1.4, "CHEAT": 1.9}

# Features: walk (walkers cross the line), react (animals run at or away from the
# hole), slide (carts roll into the lane), tower (block towers), castle (castles),
# split (dividers), drop (things fall from the sky when their level wakes),
# bombs N (bombs per section), start1 (the hole starts at level 1).
# stage: (difficulty, theme, end theme, features, length scale, note)
CURVE = {
    1: ("E", 0, 0, "walk bombs1", 1.0, "Purple town, easy: trails of small props to learn steering, one walker, a street of houses."),
    2: ("N", 1, 2, "react slide split bombs2", 1.0, "Blue city, normal: puppies run at the hole, kittens run away, carts roll into the lane; a divider splits the road."),
    3: ("H", 2, 1, "walk tower bombs3", 1.0, "Desert town, hard: bombs beside every trail, walkers and a block tower; the top ranks need nearly everything."),
    4: ("N", 0, 2, "start1 react split bombs2", 1.0, "Purple town again, normal, starting big: the hole begins at level 1 among dogs, sheep and a divider."),
    5: ("E", 2, 0, "walk react slide tower castle split bombs2", 1.0, "Desert festival, easy: heaps of jelly, block towers, a divider and a castle; everything at once, gently."),
    6: ("E", 0, 1, "drop bombs2", 1.0, "Purple market, easy: crates and jelly rain onto the road when the hole grows into them."),
    7: ("N", 1, 1, "walk split bombs2", 1.02, "Blue harbour, normal: ducklings waddle across the line, a divider at every level."),
    8: ("E", 2, 2, "react tower bombs2", 1.02, "Desert ranch, easy: dogs and sheep in the lanes, two block towers to topple."),
    9: ("N", 0, 0, "slide drop bombs3", 1.04, "Purple avenue, normal: carts and trailers roll into the lane while vans drop from the sky."),
    10: ("H", 1, 2, "start1 tower split bombs3", 1.04, "Blue works, hard, starting big: block towers and a divider; the last gauge wants nearly everything."),
    11: ("N", 2, 1, "walk react bombs3", 1.06, "Desert square, normal: walkers and runaways together."),
    12: ("E", 0, 2, "tower castle drop bombs2", 1.06, "Purple works, easy: towers, a castle and falling kiosks; a breather."),
    13: ("N", 1, 0, "split slide bombs3", 1.08, "Blue boulevard, normal: dividers and carts crossing into the free side."),
    14: ("H", 2, 1, "walk drop bombs4", 1.08, "Desert bazaar, hard: walkers among more bombs, jelly stacks from the sky."),
    15: ("N", 0, 2, "react tower split bombs3", 1.1, "Purple park, normal: chasers, a block tower and a divider."),
    16: ("H", 1, 0, "start1 react drop bombs3", 1.1, "Blue suburb, hard, starting big: dogs and sheep while vans fall."),
    17: ("E", 2, 1, "walk slide castle bombs2", 1.1, "Desert carnival, easy: a relaxed stage with a castle to finish."),
    18: ("N", 0, 1, "split drop walk bombs3", 1.12, "Purple docks, normal: a long divider and rain of crates."),
    19: ("H", 1, 2, "react slide tower bombs4", 1.12, "Blue junction, hard: everything moves at once around a block tower."),
    20: ("C", 2, 0, "walk split bombs3", 1.14, "Desert canyon, the first cheat: even every house on the line only half fills the last gauge."),
    21: ("N", 0, 2, "tower drop react bombs3", 1.14, "Purple storehouse, normal: towers, falling stacks, chasers."),
    22: ("C", 1, 1, "start1 walk split castle bombs3", 1.16, "Blue citadel, cheat, starting big: walkers, a divider and a castle."),
    23: ("N", 2, 0, "slide react bombs4", 1.16, "Desert highway, normal: trailers swing in while sheep run off."),
    24: ("E", 0, 0, "walk tower castle split balloons0.5 bombs2", 1.18, "Purple holiday, easy: a bit of everything gently, and the first balloons, out of reach overhead."),
    25: ("H", 1, 2, "drop split bombs4", 1.18, "Blue storm, hard: crates from the sky on both sides of the dividers."),
    26: ("C", 2, 1, "react walk castle bombs3", 1.2, "Desert keep, cheat: a castle too tall to swallow whole."),
    27: ("N", 0, 1, "slide tower split bombs4", 1.2, "Purple depot, normal: carts, towers and a divider."),
    28: ("H", 1, 0, "start1 drop react bombs4", 1.2, "Blue heights, hard, starting big: falling vans and chasing dogs."),
    29: ("H", 2, 2, "walk split slide bombs4", 1.22, "Desert crossing, hard: walkers at the dividers' mouths."),
    30: ("C", 0, 2, "tower drop castle bombs3", 1.22, "Purple ramparts, cheat: towers, falling kiosks and a tall castle."),
    31: ("N", 1, 0, "react walk split bombs4", 1.24, "Blue promenade, normal: a busy but fair stage."),
    32: ("H", 2, 0, "slide drop tower bombs5", 1.24, "Desert yard, hard: sliding trailers and dropping stacks."),
    33: ("C", 0, 1, "walk react split balloons1.0 bombs4", 1.26, "Purple maze, cheat: dividers and walkers under balloons; the last gauge stays low."),
    34: ("E", 1, 1, "start1 tower castle bombs2", 1.26, "Blue meadow, easy, starting big: a gentle stage between hard ones."),
    35: ("H", 2, 2, "walk react drop split bombs5", 1.28, "Desert mirage, hard: everything at once."),
    36: ("C", 0, 0, "castle slide split bombs4", 1.28, "Purple bastion, cheat: carts, a divider and two tall castles."),
    37: ("H", 1, 2, "react tower drop balloons0.6 bombs5", 1.3, "Blue arcade, hard: towers, chasers and falling vans."),
    38: ("N", 2, 1, "walk slide split bombs4", 1.3, "Desert oasis, normal: a breather with walkers and dividers."),
    39: ("C", 0, 1, "drop castle react bombs4", 1.32, "Purple stronghold, cheat: a castle among falling crates and chasing dogs."),
    40: ("H", 1, 0, "start1 walk split slide bombs4", 1.32, "Blue causeway, hard, starting big: dividers and trailers."),
    41: ("C", 2, 2, "react tower split balloons1.0 bombs5", 1.34, "Desert gauntlet, cheat: towers, dividers and runaways under a sky of balloons."),
    42: ("H", 0, 2, "walk drop castle bombs5", 1.34, "Purple armoury, hard: walkers, falling stacks and a castle."),
    43: ("N", 1, 1, "react slide tower bombs4", 1.36, "Blue fair, normal: a fair stage before the last stretch."),
    44: ("C", 2, 0, "castle split drop bombs5", 1.36, "Desert fortress, cheat: two tall castles behind a divider."),
    45: ("H", 0, 0, "walk react split slide balloons0.6 bombs5", 1.38, "Purple rush, hard: every moving thing at once."),
    46: ("C", 1, 1, "start1 tower drop castle bombs4", 1.38, "Blue summit, cheat, starting big: towers, rain and a castle."),
    47: ("H", 2, 1, "walk slide drop split bombs5", 1.4, "Desert storm, hard: the longest hard stage."),
    48: ("C", 0, 2, "react split balloons1.0 bombs5", 1.4, "Purple skies, cheat: balloons drift over dividers and chasers; the top ranks are out of reach."),
    49: ("N", 1, 2, "walk react tower drop bombs4", 1.4, "Blue festival, normal: a last celebration of everything."),
    50: ("C", 2, 0, "walk react slide tower castle split drop balloons1.0 bombs5", 1.4, "Desert finale, cheat: everything the game has, castles and balloons included."),
}


def r1(v):
    return round(v, 2)


class Section:
    """One level's stretch of course: the line, the items and where they stand."""

    def __init__(self, level, length, rng, features, bombs, x):
        self.level = level
        self.end = length - 6
        self.rng = rng
        self.features = features
        self.bombs = bombs
        self.items = []
        self.spots = []  # (x, z, radius) of everything placed, to keep things apart
        self.food = 0
        self.castles = []  # z of each castle
        self.splits = []  # (z0, z1, side)
        self.line = []  # every point of the line through the section, for bombs and scenery
        self.menu = FOOD[level][:]
        rng.shuffle(self.menu)
        self.served = 0
        # The line picks up where the last level's line left the hole, on this level's road.
        self.x = max(-self.lane(), min(self.lane(), x))

    def clear(self, x, z, radius):
        return all(math.hypot(x - sx, z - sz) > radius + sr for sx, sz, sr in self.spots)

    def take(self, x, z, radius):
        self.spots.append((x, z, radius))

    def lane(self):
        return ROAD[self.level] - RADIUS[self.level] * 0.6

    def next_food(self):
        """The feeding prefabs in turn, from the level's shuffled menu."""
        prefab = self.menu[self.served % len(self.menu)]
        self.served += 1
        return prefab

    def follow(self, points):
        self.line += points
        self.x = points[-1][0]

    def line_points(self, z0, z1, x0, side=0):
        """A winding line from z0 to z1 starting at x0; with a side it stays on that side
        of a divider on the centre line."""
        rng = self.rng
        points = [(x0, z0)]
        z = z0
        x = x0
        lane = self.lane()
        split_x = 1.0 + RADIUS[self.level] + 0.3
        while z < z1 - 1e-3:
            dz = min(z1 - z, rng.uniform(10, 18) * (1 + 0.3 * self.level))
            if side:
                target = side * rng.uniform(split_x, max(split_x, ROAD[self.level] - RADIUS[self.level] * 0.9))
            else:
                target = rng.uniform(-lane, lane)
            # A player can swing across only so fast.
            slope = 0.45
            target = max(x - slope * dz, min(x + slope * dz, target))
            z += dz
            x = target
            points.append((r1(x), r1(z)))
        return points

    def lay_food(self, points, prefab, every=None, drop=0):
        every = every or EVERY[self.level]
        z0 = points[0][1]
        trail = [[r1(px), r1(pz - z0)] for px, pz in points]
        item = {"prefab": prefab, "z": r1(z0), "trail": trail}
        if every != 1.4:
            item["every"] = every
        if drop:
            item["drop"] = drop
        self.items.append(item)
        # Count and reserve the copies as the generator will place them.
        length = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))
        d = 0.0
        while d <= length + 1e-4:
            x, z = at_distance(points, d)
            self.take(x, z, 0.6 + 0.2 * self.level)
            self.food += 1
            d += every
        return item

    def lay_blocks(self, wanted):
        """Interleaves plain stretches with the feature blocks; the first stretch is plain
        so the hole starts each level on food."""
        plan = []
        for w in wanted:
            plan += ["plain", w]
        plan.append("plain")
        used = sum(feature_length(p, self.level) for p in plan if p != "plain")
        z = 2.0
        plain_len = max(10.0, (self.end - z - used) / plan.count("plain"))
        blocks = {"walk": self.walk, "chase": self.chase, "flee": self.flee, "slide": self.slide,
                  "tower": self.tower, "castle": self.castle, "split": self.split, "drop": self.drop}
        for p in plan:
            if p == "plain":
                z1 = min(self.end, z + plain_len)
                if z1 - z < 4:
                    continue
                self.plain(z, z1)
            else:
                length = feature_length(p, self.level)
                z1 = min(self.end, z + length)
                if z1 - z < 6:
                    continue
                z1 = blocks[p](z, z1, length)
            z = z1 + EVERY[self.level]

    # Each block lays its stretch of line from z to z1 and returns where it ends.

    def plain(self, z, z1):
        pts = self.line_points(z, z1, self.x)
        # Change of prefab every so often along the line.
        seg_start = 0
        for i in range(1, len(pts)):
            if i == len(pts) - 1 or (pts[i][1] - pts[seg_start][1] > 14 and self.rng.random() < 0.6):
                self.lay_food(pts[seg_start:i + 1], self.next_food())
                seg_start = i
        self.follow(pts)

    def walk(self, z, z1, length):
        """Walkers pace across the line, in the gaps of a sparser line."""
        lv = self.level
        pts = self.line_points(z, z1, self.x)
        self.lay_food(pts, self.next_food(), every=EVERY[lv] * 1.8)
        for wz in (z + length * 0.3, z + length * 0.75):
            wx = x_on(pts, wz)
            span = 2.5 if lv == 0 else 3.5
            sx = max(-ROAD[lv] + 0.2, min(ROAD[lv] - span - 0.2, wx - span / 2))
            walker = "Duckling" if lv == 0 else self.rng.choice(["Car", "Van"])
            self.items.append({"prefab": walker, "z": r1(wz), "x": r1(sx),
                               "path": [[0, 0, 0.1, 0], [span, 0, 1.4, 0.3], [0, 0, 1.4, 0.3]]})
            self.take(sx + span / 2, wz, span / 2 + 0.5)
            self.food += 1
        self.follow(pts)
        return z1

    def chase(self, z, z1, length):
        return self.animals(z, z1, length, CHASER[self.level], chasing=True)

    def flee(self, z, z1, length):
        return self.animals(z, z1, length, FLEER[self.level], chasing=False)

    def animals(self, z, z1, length, who, chasing):
        lv = self.level
        pts = self.line_points(z, z1, self.x)
        self.lay_food(pts, self.next_food(), every=EVERY[lv] * 1.6)
        for az in (z + length * 0.35, z + length * 0.8):
            ax = x_on(pts, az)
            # A chaser waits off the line and runs in; a runaway sits on it.
            if chasing:
                ax = ax + (1.5 if ax < 0 else -1.5)
            ax = max(-ROAD[lv] + 0.3, min(ROAD[lv] - 0.3, ax))
            self.items.append({"prefab": who, "z": r1(az), "x": r1(ax)})
            self.take(ax, az, 0.8)
            self.food += 1
        self.follow(pts)
        return z1

    def slide(self, z, z1, length):
        lv = self.level
        pts = self.line_points(z, z1, self.x)
        self.lay_food(pts, self.next_food(), every=EVERY[lv] * 1.6)
        offset = 3.0 if lv == 0 else 4.0
        for az in (z + length * 0.4, z + length * 0.85):
            lx = x_on(pts, az)
            side = -1 if lx > 0 else 1
            sx = lx + side * offset
            if abs(sx) > ROAD[lv]:
                sx = lx - side * offset
                side = -side
            self.items.append({"prefab": SLIDER[lv], "z": r1(az), "x": r1(sx), "slide": r1(-side * offset)})
            self.take(sx, az, 1.0)
            self.food += 1
        self.follow(pts)
        return z1

    def tower(self, z, z1, length):
        self.landmark(z, z1, length, "Block Tower", margin=1.2, radius=1.6, pieces=8)
        return z1

    def castle(self, z, z1, length):
        self.castles.append(self.landmark(z, z1, length, "Castle", margin=2.6, radius=3.0, pieces=12))
        return z1

    def landmark(self, z, z1, length, prefab, margin, radius, pieces):
        """A structure of many pieces on the line halfway along, the line kept far enough
        from the edges for it; returns its z."""
        lv = self.level
        pts = self.line_points(z, z1, self.x)
        pts = [(r1(max(-ROAD[lv] + margin, min(ROAD[lv] - margin, px))), pz) for px, pz in pts]
        tz = z + length * 0.5
        tx = x_on(pts, tz)
        self.items.append({"prefab": prefab, "z": r1(tz), "x": r1(tx)})
        self.take(tx, tz, radius)
        self.food += pieces
        self.follow(pts)
        return tz

    def split(self, z, z1, length):
        """The line swings to one side before the divider and stays there; the far side
        gets scenery (and at the lower levels a short second trail)."""
        lv = self.level
        x = self.x
        side = 1 if x >= 0 else -1
        lead = 10 + 2 * lv
        split_x = 1.0 + RADIUS[lv] * 0.5 + 0.6
        if lv == 2:
            split_x = 1.0 + RADIUS[lv] * 0.75 + 0.4
        target = side * min(ROAD[lv] - 0.3, max(split_x, abs(x)))
        pts = [(x, z), (r1(target), r1(z + lead))]
        d0 = z + lead + 2
        d1 = min(self.end, z1 + lead)
        pts.append((r1(target), r1(d1)))
        self.lay_food(pts, self.next_food())
        self.items.append({"divider": r1(d1 - d0 - 1), "z": r1(d0)})
        self.splits.append((d0, d1, side))
        if lv < 2:
            far = [(-target, d0 + 2), (-target, d1 - 2)]
            self.lay_food(far, self.menu[(self.served + 2) % len(self.menu)], every=EVERY[lv] * 1.5)
        else:
            self.items.append({"prefab": "Billboard", "z": r1((d0 + d1) / 2), "x": r1(-side * 6.5)})
            self.take(-side * 6.5, (d0 + d1) / 2, 2)
        self.line += pts
        self.x = target
        return d1

    def drop(self, z, z1, length):
        pts = self.line_points(z, z1, self.x)
        self.lay_food(pts, self.next_food(), drop=round(self.rng.uniform(6, 10), 1))
        self.follow(pts)
        return z1

    def place_bombs(self):
        """Bombs beside the line, never on it, and never where a divider narrows the road."""
        lv = self.level
        rng = self.rng
        line = self.line
        placed = 0
        tries = 0
        line.sort(key=lambda p: p[1])
        want = self.bombs + (1 if lv == 2 and self.bombs > 3 else 0)
        gap = RADIUS[lv] + BOMB_RADIUS[lv] + 1.2
        while placed < want and tries < 400:
            tries += 1
            bz = rng.uniform(10, self.end - 4)
            if any(d0 - 4 <= bz <= d1 + 4 for d0, d1, _ in self.splits):
                continue
            if any(abs(bz - cz) < 8 for cz in self.castles):
                continue
            lx = x_on(line, bz)
            sign = rng.choice([-1, 1])
            bx = lx + sign * (gap + rng.uniform(0, 1.0))
            if abs(bx) > ROAD[lv] - 0.3:
                bx = lx - sign * (gap + rng.uniform(0, 1.0))
            if abs(bx) > ROAD[lv] - 0.3:
                continue
            # The hole swings along the line: keep clear of where it goes nearby.
            if any(abs(bx - x_on(line, bz + dz)) < gap for dz in (-6, -3, 3, 6)):
                continue
            if not self.clear(bx, bz, BOMB_RADIUS[lv] + 0.8):
                continue
            self.items.append({"prefab": BOMB[lv], "z": r1(bz), "x": r1(bx)})
            self.take(bx, bz, BOMB_RADIUS[lv] + 0.5)
            placed += 1

    def float_balloons(self):
        """Balloons float over the road out of the hole's reach: each one makes the last
        gauge bigger without feeding it, so the top ranks move out of reach."""
        balloons = next((float(f[8:]) for f in self.features if f.startswith("balloons")), 0)
        if self.level != 2 or not balloons:
            return
        count = round(self.food * balloons)
        for k in range(count):
            bz = 8 + (self.end - 12) * (k + 0.5) / count
            side = 1 if k % 2 else -1
            bx = side * self.rng.uniform(4.0, 6.5)
            self.items.append({"prefab": "Balloon", "z": r1(bz), "x": r1(bx), "slide": r1(side * 1.5)})

    def stand_scenery(self):
        """Scenery along the edges, clear of the line and of the dividers."""
        lv = self.level
        rng = self.rng
        for k in range(2 + lv):
            ez = rng.uniform(8, self.end - 4)
            ex = rng.choice([-1, 1]) * (ROAD[lv] - 0.2)
            if abs(ex - x_on(self.line, ez)) < RADIUS[lv] + 1.5 or not self.clear(ex, ez, 1.0):
                continue
            if any(d0 - 2 <= ez <= d1 + 2 for d0, d1, _ in self.splits):
                continue
            self.items.append({"prefab": rng.choice(SCENERY[lv]), "z": r1(ez), "x": r1(ex)})
            self.take(ex, ez, 0.8)


def at_distance(points, d):
    for a, b in zip(points, points[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if d <= seg + 1e-4:
            t = min(1.0, d / seg) if seg > 0 else 0
            return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        d -= seg
    return points[-1]


def x_on(points, z):
    for a, b in zip(points, points[1:]):
        if a[1] <= z <= b[1]:
            t = (z - a[1]) / (b[1] - a[1]) if b[1] > a[1] else 0
            return a[0] + (b[0] - a[0]) * t
    return points[-1][0] if z > points[-1][1] else points[0][0]


FEATURE_LENGTH = {"walk": 14, "chase": 12, "flee": 12, "slide": 12, "tower": 10, "castle": 14, "drop": 16}


def feature_length(feature, level):
    """A feature block's length: longer at the higher levels, where everything is bigger;
    a divider's lead-in grows with the level instead."""
    if feature == "split":
        return 26 + 4 * level
    return FEATURE_LENGTH[feature] * (1 + 0.25 * level)


def wanted_features(level, features, stage):
    """The feature blocks a level of the stage shows, before they are shuffled."""
    wanted = []
    if "walk" in features and level < 2:
        wanted.append("walk")
    if "react" in features and level < 2:
        wanted += ["chase", "flee"]
    if "slide" in features and level < 2:
        wanted.append("slide")
    if "tower" in features and level == 1:
        wanted.append("tower")
    if "castle" in features and level == 2:
        wanted.append("castle")
        if stage >= 36 and DIFFICULTIES[CURVE[stage][0]] == "CHEAT":
            wanted.append("castle")
    if "split" in features:
        wanted.append("split")
    if "drop" in features and level == 1:
        wanted.append("drop")
    return wanted


def build_section(level, length, rng, features, bombs, stage, x=0.0):
    s = Section(level, length, rng, features, bombs, x)
    wanted = wanted_features(level, features, stage)
    rng.shuffle(wanted)
    s.lay_blocks(wanted)
    s.place_bombs()
    s.float_balloons()
    s.stand_scenery()
    s.items.sort(key=lambda it: it["z"])
    return s


def course(stage):
    diff, theme, end_theme, features, scale, note = CURVE[stage]
    feats = set(features.split())
    bombs = next(int(f[5:]) for f in feats if f.startswith("bombs"))
    rng = random.Random(stage * 7919)
    start1 = "start1" in feats
    if start1:
        lengths = [(1, 210 * scale), (2, 160 * scale)]
    else:
        lengths = [(0, 100 * scale), (1, 140 * scale), (2, 125 * scale)]
    sections = []
    x = 0.0
    for level, length in lengths:
        length = round(length)
        sec = build_section(level, length, rng, feats, bombs, stage, x)
        x = sec.x
        sections.append({"level": level, "length": length, "items": sec.items})
    times = [round((8 + lengths[0][1]) / SPEED[0])] if not start1 else [0.8]
    for level, length in lengths[(0 if start1 else 1):]:
        times.append(round(length / SPEED[level]))
    if start1:
        times.append(10)
        times = [times[0], times[1], times[2]]
    out = {
        "stage": stage,
        "note": note,
        "difficulty": DIFFICULTIES[diff],
        "theme": THEMES[theme],
        "endTheme": END_THEMES[end_theme],
        "levelTimes": times,
        "sections": sections,
    }
    return out


def dump(c):
    """Course JSON laid out one item to a line, as the hand-made files are."""
    lines = ["{"]
    head = [k for k in c if k != "sections"]
    for k in head:
        lines.append(f'  "{k}": {json.dumps(c[k])},')
    lines.append('  "sections": [')
    for si, s in enumerate(c["sections"]):
        lines.append("    {")
        lines.append(f'      "level": {s["level"]},')
        lines.append(f'      "length": {s["length"]},')
        lines.append('      "items": [')
        for ii, it in enumerate(s["items"]):
            comma = "," if ii < len(s["items"]) - 1 else ""
            lines.append("        " + json.dumps(it, separators=(", ", ": ")) + comma)
        lines.append("      ]")
        lines.append("    }" + ("," if si < len(c["sections"]) - 1 else ""))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


RANK_LETTERS = "NOOBPROHACKER"
TIER_NAMES = ["low", "mid", "top"]


def counts(stage_file, assets):
    """Safe obstacles and bombs per level, gates' pass levels, from a written template."""
    safe = [0, 0, 0]
    bombs = [0, 0, 0]
    gates = []
    prefabs = {}

    def prefab(path):
        if path not in prefabs:
            prefabs[path] = json.loads((assets / (path + ".json")).read_text())
        return prefabs[path]

    def obstacle_of(node):
        for c in node.get("components", []):
            if c["type"] == "Obstacle":
                return c
        return None

    def visit(node):
        ob = obstacle_of(node)
        children = node.get("children", [])
        if "template" in node:
            p = prefab(node["template"])
            base = obstacle_of(p)
            if base:
                ob = dict(base, **(ob or {}))
            children = p.get("children", []) + children
        if ob:
            level = ob.get("unitLevel", 0)
            if ob.get("obstacleType", 0) == 1:
                safe[level] += 1
            elif ob.get("obstacleType", 0) == 2:
                bombs[level] += 1
        for ch in children:
            visit(ch)

    stage = json.loads(stage_file.read_text())
    for child in stage["children"]:
        if child["name"] == "Obstacles":
            visit(child)
        if child["name"] == "Check Point":
            for cp in child["children"]:
                for c in cp.get("components", []):
                    if c["type"] == "StageCheckPoint" and c.get("checkType", 0) == 0:
                        gates.append(c.get("passLevel", 0))
    return safe, bombs, gates


def table(author, data):
    """The curve as a Markdown table, with the stage simulator's predicted rank."""
    assets = HERE.parent.parent / "assets"
    subprocess.run([author, "write-setting", "--data", data], check=True, capture_output=True)
    rows = ["| stage | difficulty | theme | end theme | start level | safe / bombs at levels 0, 1, 2 | gates | predicted rank |",
            "|---|---|---|---|---|---|---|---|"]
    for stage in sorted(CURVE):
        c = course(stage)
        safe, bombs, gates = counts(assets / "Stages" / f"{stage}.json", assets)
        out = subprocess.run([author, "simulate", "--stage", str(stage), "--data", data, "--dry-run", "--json"],
                             check=True, capture_output=True, text=True).stdout
        score = json.loads(out)["endScore"]
        start = 1 if c["levelTimes"][0] <= 1 else 0
        per_level = ", ".join(f"{safe[l]} / {bombs[l]}" if l >= start else "-" for l in range(3))
        tier = TIER_NAMES[2 if score >= 7 else 1 if score >= 4 else 0]
        rows.append(f"| {stage} | {c['difficulty']} | {c['theme']} | {c['endTheme']} | {start} | {per_level} | "
                    f"{', '.join(map(str, gates))} | {score} {RANK_LETTERS[score]} ({tier}) |")
    return "\n".join(rows) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", type=int, nargs="*", help="stages to write (default: all)")
    ap.add_argument("--table", metavar="HOLE_AUTHOR",
                    help="print the curve table instead, ranks from this hole-author executable")
    args = ap.parse_args()
    if args.table:
        with tempfile.TemporaryDirectory() as data:
            print(table(args.table, data), end="")
        return
    for stage in args.only or sorted(CURVE):
        (HERE / f"{stage}.json").write_text(dump(course(stage)))


if __name__ == "__main__":
    main()
