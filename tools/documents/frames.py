"""Camera frames as the detector sees them: a document in any pose on clutter, badly lit, letter-boxed on mid grey."""
import math
import random

import cv2
import numpy as np

import artwork

CLUTTER_SIZE = 640


def corners(box):
    left, top, right, bottom = box
    return np.float32([(left, top), (right, top), (right, bottom), (left, bottom)])


def oriented_box(quad):
    """(cx, cy, length, thickness, angle of the long side) of the rectangle that best stands for a quadrilateral."""
    along, across = (quad[1] - quad[0] + quad[2] - quad[3]) / 2, (quad[3] - quad[0] + quad[2] - quad[1]) / 2
    if np.hypot(*across) > np.hypot(*along):
        along, across = across, along
    length = np.hypot(*along)
    return (*quad.mean(0), length, abs(np.cross(along, across)) / length, math.atan2(along[1], along[0]))


def pose(rng, page_shape, width, height):
    """A homography from the page to the frame."""
    page = corners((0, 0, page_shape[1], page_shape[0]))
    span = rng.uniform(0.28, 0.7) * width if rng.random() < 0.7 else rng.uniform(0.7, 1.08) * width
    upright = rng.random() < 0.5 or span > 1.3 * height
    degrees = rng.choice((0, 0, 180)) + rng.gauss(0, 7) if upright else rng.uniform(0, 360)
    tilt = rng.choice((0, 0.2, 0.6))
    turn = cv2.Rodrigues(np.array([0, 0, math.radians(degrees)]))[0]
    lean = cv2.Rodrigues(np.array([rng.uniform(-tilt, tilt), rng.uniform(-tilt, tilt), 0.0]))[0]
    space = np.c_[(page - page.mean(0)) / page_shape[1], np.zeros(4)] @ (lean @ turn).T
    quad = span * space[:, :2] / (1 + space[:, 2:] / rng.uniform(1.3, 3))
    slack = np.maximum((width, height) - np.ptp(quad, axis=0), 0) / 2 + 8
    centre = (width / 2 + rng.uniform(-1, 1) * slack[0], height / 2 + rng.uniform(-1, 1) * slack[1])
    return cv2.getPerspectiveTransform(page, np.float32(quad + centre)), span


class Camera:
    """Draws frames from a stock of documents and backgrounds, which are too slow to make afresh for each frame."""

    def __init__(self, documents, backgrounds):
        self.documents, self.backgrounds = documents, backgrounds
        self.noise = np.random.default_rng(0).standard_normal((CLUTTER_SIZE, CLUTTER_SIZE), np.float32)

    def frame(self, seed, width, height):
        """The grey frame and its labels, each (class number, cx, cy, length, thickness, angle)."""
        rng = random.Random(seed)
        crop = lambda image: image[rng.randint(0, CLUTTER_SIZE - height):, rng.randint(0, CLUTTER_SIZE - width):]
        image = crop(np.rot90(rng.choice(self.backgrounds), rng.randrange(4)))[:height, :width].copy()
        bars = rng.choice((0, (height - width * 9 // 16) // 2, rng.randrange(height // 5)))
        labels = self.lay_document(rng, image[bars:height - bars], bars) if rng.random() < 0.93 else []
        image = self.expose(rng, image, crop(self.noise)[:height, :width])
        image[:bars] = image[height - bars:] = 128
        return image, labels

    def lay_document(self, rng, view, top):
        page, size = rng.choice(self.documents), view.shape[::-1]
        homography, span = pose(rng, page.pixels.shape, *size)
        pixels = cv2.GaussianBlur(page.pixels, (0, 0), rng.uniform(0.25, 0.45) * artwork.PAGE_PIXELS / span)
        pixels = cv2.warpPerspective(pixels, homography, size, borderMode=cv2.BORDER_REPLICATE)
        cover = cv2.warpPerspective(page.mask, homography, size).astype(np.float32) / 255
        view[:] = cv2.blendLinear(pixels, view, cover, 1 - cover)
        labels = []
        for name, box in page.parts:
            cx, cy, *shape = oriented_box(cv2.perspectiveTransform(corners(box)[None], homography)[0])
            if 0 <= cx < size[0] and 0 <= cy < size[1]:
                labels.append((artwork.CLASSES.index(name), cx, cy + top, *shape))
        return labels

    @staticmethod
    def expose(rng, image, noise):
        """Defocus or shake, uneven light, glare, exposure and sensor noise."""
        height, width = image.shape
        if rng.random() < 0.35:
            image = cv2.GaussianBlur(image, (0, 0), rng.uniform(0.3, 1.3), sigmaY=rng.uniform(0.3, 1.3))
        light = 1 + artwork.smooth_noise(rng, width, height, rng.randint(2, 4)) * rng.uniform(0, 0.16)
        image = image * light
        if rng.random() < 0.2:
            spot = lambda n: np.exp(-((np.arange(n, dtype=np.float32) - rng.randrange(n)) / rng.uniform(10, 70)) ** 2)
            image += np.outer(spot(height), spot(width) * rng.uniform(50, 200))
        gain = rng.uniform(0.75, 1.15) if rng.random() < 0.7 else rng.uniform(0.15, 0.75)
        black = rng.uniform(0, 0.6) * max(0, 1 - gain) * 255
        return artwork.to_bytes(image * gain + black + noise * rng.uniform(0, 6))
