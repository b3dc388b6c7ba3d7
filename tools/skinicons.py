#!/usr/bin/env python3
"""Draws the pictures of the shop's skins with the game itself.

Every skin of the shop (QW_ShopGenerator_Skin.itemNames in Windows/Shop) is drawn by
the hero's figure (Characters/PlayerFigure) wearing its material (QW_PlayerSkins.path + name in assets/scenes/Game.json)
and its own extra shapes (the figure's QW_PlayerSkin.meshSkins), on a transparent background, in
one headless frame of the game. The frame is kept as Textures/Skins/Atlas.png and each skin gets
Textures/Skins/<name>.sprite.json, its cell of the atlas.

    python3 tools/skinicons.py [build/inkpaw]

Run it again after changing a skin's material, the figure or the list of skins.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
RESOURCES = os.path.join(ASSETS, "resources")
OUT_DIR = os.path.join(RESOURCES, "Textures", "Skins")
CELL = 200  # pixels of one picture
COLUMNS = 4
PIXELS_PER_UNIT = 220  # pixels of one world unit of the figure on the picture


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def components(node, type_name):
    for child in node.get("children", []):
        yield from components(child, type_name)
    for c in node.get("components", []):
        if c.get("type") == type_name:
            yield node, c


def find_component(node, type_name):
    return next((c for _, c in components(node, type_name)), None)


def renderer_paths(node, path=""):
    """Paths (inside the figure) of every object with a ShapeRenderer below `node`."""
    out = []
    for child in node.get("children", []):
        child_path = (path + "/" if path else "") + child["name"]
        if any(c["type"] == "ShapeRenderer" for c in child.get("components", [])):
            out.append(child_path)
        out += renderer_paths(child, child_path)
    return out


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "inkpaw")
    game = load(os.path.join(ASSETS, "scenes", "Game.json"))
    generator = find_component(load(os.path.join(RESOURCES, "Windows", "Shop.json")),
                               "QW_ShopGenerator_Skin")
    table = next(c for o in game["objects"] for c in [find_component(o, "QW_PlayerSkins")] if c)
    figure = load(os.path.join(RESOURCES, "Characters", "PlayerFigure.json"))
    skin = next(c for c in figure["components"] if c["type"] == "QW_PlayerSkin")
    body_path = skin["mainSkinObj"]
    body = next(ch for ch in figure["children"] if ch["name"] == body_path)
    parts = [body_path + "/" + p for p in renderer_paths(body)]
    names = generator["itemNames"]
    if len(table["skinNames"]) != len(names):
        sys.exit("skinicons: the shop has %d pictures but the skins table %d materials"
                 % (len(names), len(table["skinNames"])))

    rows = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, rows * CELL
    # The camera sees `height` pixels as 2 * 40 * tan(fov / 2) world units.
    units_per_pixel = 2 * 40 * 0.10952 / height  # tan(6.25 degrees) = 0.10952
    fov = 12.5
    scale = PIXELS_PER_UNIT * units_per_pixel

    objects = [{"name": "Camera", "tag": "MainCamera", "position": [0, 0, -40],
                "components": [{"type": "Camera", "fieldOfView": fov,
                                "backgroundColor": "#00000000"}]}]
    for i, name in enumerate(names):
        column, row = i % COLUMNS, i // COLUMNS
        x = ((column + 0.5) * CELL - width / 2) * units_per_pixel
        y = (height / 2 - (row + 0.5) * CELL) * units_per_pixel
        material = table["path"] + table["skinNames"][i]
        overrides = {p + ":ShapeRenderer.material": material for p in parts}
        meshes = skin.get("meshSkins", [])
        if i < len(meshes) and meshes[i]:
            overrides[meshes[i] + ":active"] = True
        # The figure stands in the middle of its cell, facing right.
        objects.append({"name": "Skin %d" % i,
                        "position": [x - 0.03 * scale, y - 0.36 * CELL * units_per_pixel, 0],
                        "rotation": [0, -90, 0], "scale": [scale, scale, scale],
                        "children": [{"template": "Characters/PlayerFigure", "name": "Figure",
                                      "overrides": overrides}]})

    work = tempfile.mkdtemp(prefix="inkpaw-skinicons-")
    try:
        os.symlink(RESOURCES, os.path.join(work, "resources"))
        shutil.copy(os.path.join(ASSETS, "settings.json"), work)
        os.mkdir(os.path.join(work, "scenes"))
        with open(os.path.join(work, "scenes", "SkinIcons.json"), "w", encoding="utf-8") as f:
            json.dump({"objects": objects}, f, indent=1)
        os.makedirs(OUT_DIR, exist_ok=True)
        atlas = os.path.join(OUT_DIR, "Atlas.png")
        subprocess.run([program, "--headless", "--frames", "2", "--assets", work, "--scene",
                        "SkinIcons", "--size", "%dx%d" % (width, height), "--data-dir",
                        os.path.join(work, "data"), "--set", "ads.fillRate=0",
                        "--screenshot", atlas], check=True)
    finally:
        shutil.rmtree(work)

    for i, name in enumerate(names):
        column, row = i % COLUMNS, i // COLUMNS
        sprite = {"image": "Textures/Skins/Atlas",
                  "rect": [column * CELL, row * CELL, CELL, CELL], "pixelsPerUnit": 100}
        with open(os.path.join(OUT_DIR, name + ".sprite.json"), "w", encoding="utf-8") as f:
            json.dump(sprite, f)
            f.write("\n")
    print("skinicons: %d pictures in %s" % (len(names), os.path.relpath(atlas, ROOT)))


if __name__ == "__main__":
    main()
