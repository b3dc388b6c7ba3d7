#!/usr/bin/env python3
"""Writes the laser and mirror piece templates: assets/resources/Pieces/Mechanisms/Laser.json,
LaserForTP.json (the emitter a beam continues with out of a teleport), Mirror.json and
LaserButton.json, and the beam's material Materials/LaserBeam.mat.json. Run it from the
repository root after changing a piece:

    python3 tools/laser_pieces.py
"""

import sys

sys.dont_write_bytecode = True  # no cache folder beside the tools
from levelgen import OUT, circle, material, mirror_track_shapes, write_json

SEGMENTS = 10  # one line renderer a segment of the beam: a beam has at most 10
# Every layer but Ignore Raycast (2: liquids), the touch targets (8) and the touch surface (9).
BEAM_LAYERS = 0xFFFFFFFF & ~((1 << 2) | (1 << 8) | (1 << 9))
TOUCH_LAYER = 8


def particles(**kw):
    p = {'type': 'ParticleSystem', 'castShadows': False, 'looping': True, 'playOnAwake': False,
         'duration': 1, 'shape': 'Circle', 'radius': 0.03, 'endTint': '#FFFFFF00'}
    p.update(kw)
    return p


def beam(sorting=5):
    return {'name': 'Beam', 'children': [
        {'name': 'Segment%d' % i, 'components': [
            {'type': 'LineRenderer', 'enabled': False, 'material': 'Materials/LaserBeam',
             'startWidth': 0.1, 'endWidth': 0.1, 'startColor': '#FF4A3A',
             'endColor': '#FF4A3A', 'glowColor': '#FF303066', 'glowWidth': 0.2,
             'coreColor': '#FFF4EC', 'coreWidth': 0.035, 'pulseLength': 0.6,
             'pulseSpeed': 2.5, 'pulseDepth': 0.4, 'castShadows': False,
             'sortingOrder': sorting, 'positions': [[0, 0, 0], [0, 0, 0]]}]}
        for i in range(SEGMENTS)]}


def glow(name, rings, **sparks):
    """A glow of flat rings (radius, fill), outermost first, with sparks flying from it."""
    return {'name': name, 'components': [
        {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 6,
         'shapes': [circle(radius, fill, shadow=False) for radius, fill in rings]},
        particles(**sparks, sortingOrder=7)]}


def start_ray():
    return glow('StartRay', [(0.12, '#FF3B3B66'), (0.06, '#FFE3D6')],
                startLifetime=[0.15, 0.3], startSpeed=[0.4, 1.0], startSize=[0.04, 0.09],
                startColor='#FF7A50FF', rateOverTime=6, maxParticles=6)


def end_ray():
    return glow('EndRay', [(0.16, '#FF3B3B55'), (0.08, '#FF8A5ACC'), (0.04, '#FFF1E8')],
                startLifetime=[0.15, 0.35], startSpeed=[0.8, 2.2], startSize=[0.04, 0.1],
                startColor='#FFB04AFF', gravityModifier=0.25, rateOverTime=12, maxParticles=8)


def laser_component(**kw):
    c = {'type': 'QW_Laser', 'directionTr': 'Nozzle', 'raycastLayer': BEAM_LAYERS,
         'lasers': ['Beam/Segment%d' % i for i in range(SEGMENTS)],
         'MainTextureLength': 1.5, 'NoiseTextureLength': 1.5,
         'startRay': 'StartRay', 'startRayParticles': ['StartRay'],
         'endRay': 'EndRay', 'endRayParticles': ['EndRay'],
         'setActiveLaserObjects': ['Beam', 'StartRay', 'EndRay'],
         'laserForTP_templatePath': 'Pieces/Mechanisms/LaserForTP'}
    c.update(kw)
    return c


def preview():
    """Dashes along the beam's way, shown while a drawing level waits for its physics."""
    dashes = []
    x = 0.4
    while x < 4.4:
        dashes.append({'kind': 'line', 'points': [[round(x, 3), 0], [round(x + 0.16, 3), 0]],
                       'width': 0.05, 'fill': '#E2303AB0', 'castShadow': False})
        x += 0.28
    return {'name': 'Preview', 'active': False, 'components': [
        {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 4, 'shapes': dashes}]}


def explosion():
    return {'name': 'Explosion', 'active': False, 'components': [
        particles(looping=False, playOnAwake=True, duration=0.6, startLifetime=[0.35, 0.7],
                  startSpeed=[2.0, 4.0], startSize=[0.1, 0.26], startColor='#FF6A3CFF',
                  endTint='#E2474B00', endSize=0.6, rateOverTime=0, radius=0.15,
                  bursts=[{'time': 0, 'count': 60, 'cycles': 1, 'interval': 0.1}],
                  maxParticles=100, sortingOrder=8)]}


def laser():
    # The emitter points along its local +x; turn the piece to aim it.
    housing = [
        {'kind': 'box', 'size': [0.3, 0.16], 'radius': 0.04, 'fill': '#5B5F78',
         'outline': OUT, 'outlineWidth': 0.035, 'offset': [-0.2, -0.12], 'castShadow': False},
        {'kind': 'box', 'size': [0.5, 0.34], 'radius': 0.09, 'fill': '#3D3A5C',
         'outline': OUT, 'outlineWidth': 0.035},
        # Warning stripes on the housing.
        {'kind': 'box', 'size': [0.3, 0.08], 'radius': 0.03, 'fill': '#FFD166',
         'offset': [-0.06, 0.07], 'castShadow': False},
        {'kind': 'polygon', 'points': [[-0.17, 0.03], [-0.12, 0.03], [-0.08, 0.11], [-0.13, 0.11]],
         'fill': OUT, 'castShadow': False},
        {'kind': 'polygon', 'points': [[-0.05, 0.03], [0.0, 0.03], [0.04, 0.11], [-0.01, 0.11]],
         'fill': OUT, 'castShadow': False},
        # The barrel and its red lens.
        {'kind': 'box', 'size': [0.14, 0.2], 'radius': 0.04, 'fill': '#6A6F86',
         'outline': OUT, 'outlineWidth': 0.035, 'offset': [0.25, 0], 'castShadow': False},
        {'kind': 'circle', 'radius': 0.065, 'fill': '#E2303A', 'outline': OUT,
         'outlineWidth': 0.03, 'offset': [0.29, 0], 'castShadow': False},
        circle(0.025, '#FFC9C0', (0.28, 0.02), shadow=False),
    ]
    write_json('Pieces/Mechanisms/Laser.json', {
        'name': 'Laser',
        'components': [
            {'type': 'BoxCollider2D', 'size': [0.5, 0.34]},
            laser_component(directionVisualLine='Preview', explosionObj='Explosion',
                            soundBeam='Sound'),
            {'type': 'ShapeRenderer', 'sortingOrder': 3, 'shapes': housing}],
        'children': [
            {'name': 'Nozzle', 'position': [0.33, 0, 0], 'rotation': [0, 90, 0]},
            beam(), start_ray(), end_ray(), preview(), explosion(),
            {'name': 'Sound', 'components': [
                {'type': 'AudioSource', 'clip': 'Sounds/laserBeam', 'loop': False,
                 'volume': 0.7, 'playOnAwake': False}]}]})


def laser_for_tp():
    write_json('Pieces/Mechanisms/LaserForTP.json', {
        'name': 'LaserForTP',
        'components': [laser_component(setActiveLaserObjects=['Beam', 'EndRay'])],
        'children': [{'name': 'Nozzle'}, beam(), start_ray(), end_ray()]})


def mirror():
    # The track runs along local x from Pos1 to Pos2; the slider's surface turns with
    # Slider/Surface's rotation (its up axis is the mirror's normal).
    half = 1.0
    grip_arrows = []
    for s in (-1, 1):
        grip_arrows.append({'kind': 'polygon', 'points': [
            [s * 0.3, 0], [s * 0.2, 0.08], [s * 0.2, -0.08]], 'fill': '#FFFFFF',
            'outline': OUT, 'outlineWidth': 0.025, 'castShadow': False})
    write_json('Pieces/Mechanisms/Mirror.json', {
        'name': 'Mirror',
        'components': [
            {'type': 'QW_Mirror', 'mirror': 'Slider/Surface', 'slider': 'Slider',
             'touchHandler_slider': 'Slider/Grip', 'touchHandler_area': 'Area',
             'pos1_tr': 'Pos1', 'pos2_tr': 'Pos2', 'soundGrab': 'Sound'},
            {'type': 'ShapeRenderer', 'sortingOrder': 1, 'castShadows': False, 'shapes': mirror_track_shapes(half)}],
        'children': [
            {'name': 'Pos1', 'position': [-half, 0, 0]},
            {'name': 'Pos2', 'position': [half, 0, 0]},
            {'name': 'Slider', 'children': [
                {'name': 'Grip', 'layer': TOUCH_LAYER, 'position': [0, 0, 0.01], 'components': [
                    {'type': 'BoxCollider2D', 'size': [0.8, 0.8], 'isTrigger': True},
                    {'type': 'QW_TouchHandler'},
                    {'type': 'ShapeRenderer', 'sortingOrder': 2, 'shapes': [
                        circle(0.24, '#8F6BFF', outline=OUT),
                        circle(0.17, '#B49CFF', shadow=False)] + grip_arrows}]},
                {'name': 'Surface', 'components': [
                    {'type': 'BoxCollider2D', 'size': [0.8, 0.09]},
                    {'type': 'QW_MirrorSurface'},
                    {'type': 'ShapeRenderer', 'sortingOrder': 3, 'shapes': [
                        {'kind': 'box', 'size': [0.84, 0.11], 'radius': 0.04, 'fill': '#9AA6BC',
                         'outline': OUT, 'outlineWidth': 0.035},
                        {'kind': 'box', 'size': [0.72, 0.035], 'radius': 0.0175,
                         'fill': '#EAF6FF', 'offset': [0, 0.02], 'castShadow': False},
                        {'kind': 'box', 'size': [0.2, 0.02], 'radius': 0.01, 'fill': '#FFFFFF',
                         'offset': [-0.2, 0.025], 'castShadow': False}]}]}]},
            {'name': 'Area', 'layer': TOUCH_LAYER, 'active': False, 'position': [0, 0, 0.05],
             'components': [
                 {'type': 'BoxCollider2D', 'size': [2 * half + 1.2, 1.4], 'isTrigger': True},
                 {'type': 'QW_TouchHandler'}]},
            {'name': 'Sound', 'components': [
                {'type': 'AudioSource', 'clip': 'Sounds/mirror', 'loop': False, 'volume': 0.8,
                 'playOnAwake': False}]}]})


def laser_button():
    write_json('Pieces/Mechanisms/LaserButton.json', {
        'name': 'LaserButton',
        'components': [
            {'type': 'BoxCollider2D', 'size': [0.7, 0.16], 'offset': [0, 0.13]},
            {'type': 'QW_LaserButton', 'buttonType': 'Disable', 'curveMinMass': 1,
             'tweenPos': 'Cap', 'collider': '.'},
            {'type': 'ShapeRenderer', 'sortingOrder': 2, 'shapes': [
                {'kind': 'box', 'size': [0.9, 0.12], 'radius': 0.04, 'fill': '#3D3A5C',
                 'outline': OUT, 'outlineWidth': 0.035, 'offset': [0, 0.02]}]}],
        'children': [
            {'name': 'Cap', 'components': [
                {'type': 'ShapeRenderer', 'sortingOrder': 1, 'shapes': [
                    {'kind': 'box', 'size': [0.66, 0.16], 'radius': 0.07, 'fill': '#E2303A',
                     'outline': OUT, 'outlineWidth': 0.035, 'offset': [0, 0.13]},
                    {'kind': 'box', 'size': [0.5, 0.04], 'radius': 0.02, 'fill': '#FF9A8A',
                     'offset': [0, 0.17], 'castShadow': False}]},
                {'type': 'TweenPosition', 'enabled': False, 'from': [0, 0, 0],
                 'to': [0, -0.11, 0], 'duration': 0.2, 'ignoreTimeScale': False}]}]})


def beam_material():
    write_json('Materials/LaserBeam.mat.json', material(
        'LaserBeam', [1, 1, 1, 1], shader='Unlit/Color'))


if __name__ == '__main__':
    laser()
    laser_for_tp()
    mirror()
    laser_button()
    beam_material()
