#!/usr/bin/python3
"""Lays out the game scene's overlay (the "Canvas" object of assets/Scenes/Game.json)
for a 1080x1920 portrait screen, and the two UI templates under assets/Prefabs/UI/.

Only the "Canvas" root, the "Object Pool" root and the game manager's "gameCanvas"
reference are rewritten; every other object of the scene is kept as it is.
Positions are overlay pixels from the bottom-left corner, y up; a child's position
is relative to its parent. Each top-level element is anchored, so on a screen of
another shape it keeps to its edge: the top bar to the top, the buttons and the
swipe guide to the bottom, the panels to the centre, the dims stretched over all.

    /usr/bin/python3 tools/ui-art/game_overlay.py
"""

import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENE = os.path.join(ROOT, "assets", "Scenes", "Game.json")
PREFABS = os.path.join(ROOT, "assets", "Prefabs", "UI")
W, H = 1080, 1920
CX, CY = W / 2, H / 2
TOP = ((0.5, 1), (0.5, 1))
TOP_LEFT = ((0, 1), (0, 1))
TOP_RIGHT = ((1, 1), (1, 1))
BOTTOM = ((0.5, 0), (0.5, 0))
CENTRE = ((0.5, 0.5), (0.5, 0.5))
STRETCH = ((0, 0), (1, 1))
SCALE_WORD = "NOOBPROHACKER"
PRIVACY_URL = "https://larkspur.example/privacy"
WHITE = [1, 1, 1, 1]
INK = [0.169, 0.169, 0.157, 1]
OUTLINE = [0.157, 0.118, 0.235, 1]


def node(name, pos=None, size=None, components=(), children=(), active=True, pivot=None,
         scale=None, anchor=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [pos[0], pos[1], 0]
    if scale is not None:
        t["scale"] = scale
    if t:
        n["transform"] = t
    comps = []
    if size is not None or anchor is not None:
        rect = {"type": "RectTransform"}
        if size is not None:
            rect["sizeDelta"] = list(size)
        if pivot is not None:
            rect["pivot"] = list(pivot)
        if anchor is not None:
            rect["anchorMin"], rect["anchorMax"] = list(anchor[0]), list(anchor[1])
        comps.append(rect)
    comps.extend(components)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = list(children)
    return n


def image(sprite=None, color=None, fill=None, raycast=None):
    c = {"type": "Image"}
    if color is not None:
        c["color"] = color
    if raycast is not None:
        c["raycastTarget"] = raycast
    if sprite:
        c["sprite"] = sprite
    if fill is not None:
        c["fillAmount"] = fill
    return c


def picture(sprite=None, color=None, fill=None):
    # A picture that only shows something: taps go through it to the road or the
    # control beneath, so a swipe that starts on the gauge or the caption still steers.
    return image(sprite, color, fill, raycast=False)


def text(value, size, color=WHITE, outline=4, align=None, raycast=None):
    c = {"type": "Text", "color": color, "text": value, "fontSize": size}
    if raycast is not None:
        c["raycastTarget"] = raycast
    if align is not None:
        c["alignment"] = align
    if outline:
        c["outlineColor"] = OUTLINE
        c["outlineWidth"] = outline
    return c


def button(*calls):
    return {"type": "Button", "onClick": [dict(c) for c in calls]}


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def dim(name="Dim"):
    # Darkens the scene behind a popup, deep enough that the gear and the promotion
    # button under it read as out of reach, and takes the taps meant for what lies under it.
    return node(name, (CX, CY), (W, H), [image(color=[0, 0, 0, 0.65])], anchor=STRETCH)


def level_display():
    gauge3 = [node(f"Back {i}", ((i - 4) * 94, 0), (86, 44), [picture("UI/Gauge/Cell Back")])
              for i in range(9)]
    gauge3 += [node(f"Cell {i}", ((i - 4) * 94, 0), (86, 44), [picture("UI/Gauge/Cell Fill", fill=0)])
               for i in range(9)]
    gauge2 = [node(f"Back {i}", ((i - 3.5) * 106, 0), (98, 44), [picture("UI/Gauge/Cell Back")])
              for i in range(8)]
    gauge2 += [node(f"Cell {i}", ((i - 3.5) * 106, 0), (98, 44),
                    [picture("UI/Gauge/Cell Fill", fill=0)]) for i in range(8)]
    markers = [node(f"Marker {m}", (0, 1712), anchor=TOP, children=[
        node("Pin", (0, 0), (40, 40), [picture("UI/Gauge/Boundary")])]) for m in "AB"]
    return node("Level", (0, 0), active=False, children=[
        node("Hole Target", (CX, 700), (100, 110), [picture("UI/Level/Hole Marker")]),
        node("Progress Back", (CX, 1800), (740, 40), [picture("UI/Level/Progress Back")], anchor=TOP),
        node("Progress", (CX, 1800), (740, 40), [picture("UI/Level/Progress Fill", fill=0)],
             anchor=TOP),
        node("Current", (110, 1800), (120, 120), [picture("UI/Level/Current")], anchor=TOP, children=[
            node("Number", (0, 0), (120, 120), [text("1", 60, raycast=False)])]),
        node("Next", (970, 1800), (120, 120), [picture("UI/Level/Next Ahead")], anchor=TOP, children=[
            node("Number", (0, 0), (120, 120), [text("2", 60, [0.953, 0.447, 0, 1], 0, raycast=False)])]),
        node("Gauge 3", (CX, 1670), children=gauge3, anchor=TOP),
        node("Gauge 2", (CX, 1670), children=gauge2, active=False, anchor=TOP),
        *markers,
        node("Level Up", (CX, 1580), anchor=TOP, children=[
            node("Back", (0, 0), (200, 200), [picture("UI/Gauge/Badge Back")]),
            node("Badge", (0, 0), (110, 110), [picture("UI/Gauge/Badge")]),
        ]),
        # Pops up over the road at a level-up, with the badge of the level reached.
        node("Level Up Cue", (CX, 1220), anchor=CENTRE, active=False, children=[
            node("Badge", (0, 150), (180, 180), [picture("UI/Level/Level Badge 1")]),
            node("Words", (0, -20), (760, 170), [picture("UI/Title/Level Up")]),
        ]),
    ])


def ready_popup():
    return node("Ready", (0, 0), children=[
        # No start button: the first press on the road starts the run and steers.
        node("Stage", (CX, 1620), (700, 130), [text("STAGE 1", 88, WHITE, 6, raycast=False)],
             anchor=TOP),
        node("Caption", (CX, 560), (900, 150), [picture("UI/Title/Swipe To Play")], anchor=BOTTOM),
        node("Track", (CX, 420), (760, 40), [picture("UI/Ready/Swipe Track")], anchor=BOTTOM),
        # The hand swings between 160 px left and 260 px right of here, so the
        # guide is centred on the track.
        node("Guide", (CX - 50, 371), anchor=BOTTOM, children=[
            node("Hand", (50, 49), (170, 210), [picture("UI/Ready/Hand")], pivot=(0.3, 0.95)),
        ]),
        node("Settings Button", (90, 1830), (120, 120), [
            image("UI/Settings/Gear"),
            button(call("Canvas/Settings", "GameObject", "SetActive", "true"))], anchor=TOP_LEFT),
    ])


def death_popup():
    return node("Death", (0, 0), active=False, children=[
        dim(),
        node("Panel", (CX, CY), (920, 640), [image("UI/Panel/Popup")], anchor=CENTRE, children=[
            node("Title", (0, 410), (860, 200), [image("UI/Title/Failed")]),
            node("Picture", (0, 90), (320, 260), [image("UI/End/Death")]),
            node("Message", (0, -150), (860, 110), [text("You reached 0m", 64, INK, 0)]),
        ]),
        node("Retry Button", (CX, 480), (520, 170), [
            image("UI/Button/Retry"), button(call("Game Manager", "GameManager", "RePrepareStage"))],
             anchor=CENTRE),
    ])


# The end view keeps the road readable around the overlay: the chest lands over the
# hole, the mark it stopped on shows its label beside the chest, the row and its
# banner sit high over the marks still ahead, and NEXT is narrow enough to leave
# the labels of the marks passed beside it.
END_ROW_Y = CY + 450


def end_popup():
    return node("End", (0, 0), active=False, children=[
        node("Highlight", (CX, END_ROW_Y - 5), (720, 720), [picture("UI/End/Highlight")],
             anchor=CENTRE),
        node("Banner Holder", (CX, END_ROW_Y), anchor=CENTRE, children=[
            node("Banner", (0, 0), (1000, 360), [picture("UI/Banner/Banner0")], active=False),
        ]),
        node("Rank Row", (CX, END_ROW_Y + 7), anchor=CENTRE),
        node("Clear Button", (CX, 190), (440, 144), [
            image("UI/Button/Next"),
            button(call("Game Manager", "GameManager", "NextPrepareStage"))], active=False,
             anchor=BOTTOM),
    ])


def clear_popup():
    # Under the gem counter, held to the top like it.
    return node("Clear", (0, 0), active=False, children=[
        node("Title", (CX, 1680), (900, 180), [picture("UI/Title/Clear")], anchor=TOP),
    ])


def gem_popup():
    return node("Gems", (850, 1830), anchor=TOP_RIGHT, children=[
        node("Back", (0, 0), (330, 100), [picture("UI/End/Gem Counter")]),
        node("Icon", (-118, 2), (80, 80), [picture("UI/Gem")]),
        node("Count", (30, 0), (210, 100), [text("0", 56, WHITE, 4, 2, raycast=False)]),
    ])


def settings_toggle(name, icon, y, label):
    return node(name, (CX + 280, y), (200, 96), anchor=CENTRE, components=[
        image("UI/Settings/Toggle Off"),
        {"type": "Toggle", "graphic": f"Canvas/Settings/{name}/On"},
        {"type": "Animation", "clips": ["Setting Toggle On", "Setting Toggle Off"]},
    ], children=[
        node("On", (0, 0), (200, 96), [image("UI/Settings/Toggle On", raycast=False)]),
        node("Icon", (-500, 0), (100, 100), [image(f"UI/Settings/{icon}", raycast=False)]),
        node("Label", (-300, 0), (260, 100), [text(label, 48, INK, 0, 0)]),
    ])


def quality_switch(y):
    # Sits where the toggles sit and ends at their right edge; its label names the
    # quality in use, and each tap moves it on to the next.
    return node("Quality Switch", (CX + 260, y), (240, 96), anchor=CENTRE, components=[
        image("UI/Settings/Choice"),
        {"type": "Button"},
        {"type": "QualitySwitch", "label": "Canvas/Settings/Quality Switch/Value"},
    ], children=[
        node("Value", (0, 0), (240, 96), [text("HIGH", 40, WHITE, 0, raycast=False)]),
        node("Icon", (-480, 0), (100, 100), [image("UI/Settings/Quality", raycast=False)]),
        node("Label", (-280, 0), (260, 100), [text("QUALITY", 48, INK, 0, 0)]),
    ])


def settings_panel():
    close = button(call("Canvas/Settings", "GameObject", "SetActive", "false"))
    return node("Settings", (0, 0), active=False, children=[
        dim(),
        node("Panel", (CX, CY), (920, 820), [image("UI/Panel/Settings")], anchor=CENTRE),
        node("Title", (CX, CY + 490), (700, 160), [image("UI/Title/Settings")], anchor=CENTRE),
        settings_toggle("Sound Toggle", "Sound", CY + 200, "SOUND"),
        settings_toggle("Haptic Toggle", "Haptics", CY + 20, "VIBRATION"),
        quality_switch(CY - 160),
        node("Close Button", (CX + 420, CY + 370), (100, 100), [image("UI/Settings/Close"), close],
             anchor=CENTRE),
        node("Privacy Button", (CX, CY - 330), (420, 70), [
            text("Privacy Policy", 38, [0.35, 0.27, 0.59, 1], 0),
            button(call("Canvas", "GameCanvas", "LinkSite", PRIVACY_URL))], anchor=CENTRE),
    ])


def canvas():
    c = "Canvas/"
    fields = {
        "type": "GameCanvas",
        "levelObject": c + "Level",
        "levelHoleTarget": c + "Level/Hole Target",
        "levelCurrentText": c + "Level/Current/Number",
        "levelNextText": c + "Level/Next/Number",
        "levelNextImage": c + "Level/Next",
        "levelNextSprite": ["UI/Level/Next Ahead", "UI/Level/Next Passed"],
        "levelProgressImage": c + "Level/Progress",
        "levelGauge2": c + "Level/Gauge 2",
        "levelGauge2Image": [c + f"Level/Gauge 2/Cell {i}" for i in range(8)],
        "levelGauge3": c + "Level/Gauge 3",
        "levelGauge3Image": [c + f"Level/Gauge 3/Cell {i}" for i in range(9)],
        "levelPointSprite": [c + "Level/Marker A/Pin", c + "Level/Marker B/Pin"],
        "levelUpRoot": c + "Level/Level Up",
        "levelUpSprite": c + "Level/Level Up/Badge",
        "levelUpBackSprite": c + "Level/Level Up/Back",
        "levelUpCue": c + "Level/Level Up Cue",
        "levelUpCueBadge": c + "Level/Level Up Cue/Badge",
        "levelUpCueSprite": ["UI/Level/Level Badge 1", "UI/Level/Level Badge 2"],
        "readyGuideHand": c + "Ready/Guide/Hand",
        "readyStageText": c + "Ready/Stage",
        "deathValueText": c + "Death/Panel/Message",
        "deathImage": c + "Death/Panel/Picture",
        "againButton": c + "Death/Retry Button",
        "rankSpriteRoot": c + "End/Rank Row",
        "endHighlight": c + "End/Highlight",
        "rankBackImage": c + "End/Banner Holder/Banner",
        "rankBackSprite": [f"UI/Banner/Banner{t}" for t in range(3)],
        "rankFailSprite": [f"UI/Rank/RankFail{v}" for v in range(13)],
        "clearButton": c + "End/Clear Button",
        "gemIcon": c + "Gems/Icon",
        "gemText": c + "Gems/Count",
        "readyPopup": c + "Ready",
        "deathPopup": c + "Death",
        "clearPopup": c + "Clear",
        "endPopup": c + "End",
        "gemPopup": c + "Gems",
    }
    return node("Canvas", components=[{"type": "Canvas"}, fields], children=[
        level_display(),
        ready_popup(),
        death_popup(),
        end_popup(),
        clear_popup(),
        gem_popup(),
        settings_panel(),
        node("Fade Panel", (CX, CY), (W, H), [picture(color=[1, 1, 1, 0])],
             active=False, anchor=STRETCH),
    ])


def write_json(path, data, inline_numbers=False):
    text = json.dumps(data, indent=2, ensure_ascii=False)
    if inline_numbers:
        # Templates keep lists of numbers on one line, as the engine writes them back.
        text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                      lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]",
                      text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


# Objects this tool made once and no longer makes: they are not kept as someone
# else's additions.
RETIRED = {"Canvas/Ready/Start Button"}


def keep_added(old, new, path):
    """Keeps, where they were, the overlay objects that others added to the scene (a
    publisher's button, say): this tool lays out only what it makes itself."""
    made = {c["name"]: c for c in new.get("children", [])}
    for i, child in enumerate(old.get("children", [])):
        child_path = path + "/" + child["name"]
        if child["name"] in made:
            keep_added(child, made[child["name"]], child_path)
        elif child_path not in RETIRED:
            children = new.setdefault("children", [])
            children.insert(min(i, len(children)), child)


def main():
    with open(SCENE, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene["objects"]
    for o in objects:
        for comp in o.get("components", []):
            if comp.get("type") == "GameManager":
                comp["gameCanvas"] = "Canvas"
            if comp.get("type") == "SaveManager":
                comp["soundToggle"] = "Canvas/Settings/Sound Toggle"
                comp["hapticToggle"] = "Canvas/Settings/Haptic Toggle"
    # The pool must exist before the first swallowed obstacle asks it for an effect.
    made = [{"name": "Object Pool", "components": [{"type": "ObjectPool"}]}, canvas()]
    for new in made:
        at = next((i for i, o in enumerate(objects) if o.get("name") == new["name"]), None)
        if at is None:
            objects.append(new)
        else:
            keep_added(objects[at], new, new["name"])
            objects[at] = new
    write_json(SCENE, scene)

    os.makedirs(PREFABS, exist_ok=True)
    write_json(os.path.join(PREFABS, "Rank Image.json"),
               node("Rank Image", size=(120, 150), components=[image("UI/Rank/RankFail0",
                                                                     raycast=False)]), inline_numbers=True)
    write_json(os.path.join(PREFABS, "Chest Gem.json"),
               node("Chest Gem", size=(72, 72), components=[image("UI/Gem", raycast=False)]),
               inline_numbers=True)


if __name__ == "__main__":
    main()
