# Krita 5.1 (Debian 12), run as
#   OUT=OUT.kra kritarunner -s make_krita_deep_layers -f main
# A 48 x 8 RGBA document without a background; six paint layers, each
# painted (in 8-bit colour) in an 8-pixel-wide band of its own, then
# converted with setColorSpace to 16-bit grey, half and 32-bit float grey,
# half and 32-bit float colour (Krita's linear profiles) and half float
# colour with an sRGB profile. Krita's merged image is its own rendering.
import os, time
from krita import Krita, InfoObject
from PyQt5.QtCore import QByteArray, QCoreApplication

W, H, R = 48, 8, 8
SPACES = [("Grey 16", "GRAYA", "U16"), ("Grey half", "GRAYA", "F16"), ("Grey float", "GRAYA", "F32"),
          ("Colour half", "RGBA", "F16"), ("Colour float", "RGBA", "F32"),
          ("Colour half sRGB", "RGBA", "F16", "sRGB-elle-V2-srgbtrc.icc")]
PROFILES = {("GRAYA", "U16"): "Gray-D50-elle-V2-srgbtrc.icc", ("GRAYA", "F16"): "Gray-D50-elle-V2-g10.icc", ("GRAYA", "F32"): "Gray-D50-elle-V2-g10.icc", ("RGBA", "F16"): "sRGB-elle-V2-g10.icc", ("RGBA", "F32"): "sRGB-elle-V2-g10.icc"}
ALPHAS = [255, 255, 200, 128, 64, 10, 0, 255]

def pump(n):
    for _ in range(n):
        QCoreApplication.processEvents()
        time.sleep(0.02)

def main(args=None):
    app = Krita.instance()
    doc = app.createDocument(W, H, "deep", "RGBA", "U8", "", 72.0)
    doc.setBatchmode(True)
    root = doc.rootNode()
    for n in root.childNodes():
        n.remove()
    above = None
    for k, space in enumerate(SPACES):
        name, model, depth = space[:3]
        profile = space[3] if len(space) > 3 else PROFILES[(model, depth)]
        node = doc.createNode(name, "paintlayer")
        data = bytearray(W * H * 4)
        for y in range(H):
            for x in range(k * R, (k + 1) * R):
                i = (y * W + x) * 4
                c = x - k * R
                r, g, b = (c * 36 + y * 5) % 256, (255 - c * 29 - y * 3) % 256, (c * 7 + y * 31) % 256
                data[i:i + 4] = bytes([b, g, r, ALPHAS[y]])  # Krita's 8-bit colour is B, G, R, A
        node.setPixelData(QByteArray(bytes(data)), 0, 0, W, H)
        root.addChildNode(node, above)
        above = node
        doc.waitForDone()
        node.setColorSpace(model, depth, profile)
        doc.waitForDone()
    pump(20)
    doc.refreshProjection()
    doc.waitForDone()
    pump(20)
    doc.saveAs(os.environ["OUT"])
    doc.close()
