# Krita 5.1 (Debian 12), run as
#   IN=IN.kra OUT=OUT.kra kritarunner -s make_krita_gray_layer -f main
# The layer "Above right" of an RGBA document converted to Krita's grey
# colour space with alpha (GRAYA, 8 bits: two bytes a pixel in its tiles);
# OUT.kra.png is Krita's own rendering of the result.
import os
from krita import Krita, InfoObject


def main(args=None):
    doc = Krita.instance().openDocument(os.environ["IN"])
    doc.setBatchmode(True)
    doc.waitForDone()
    for n in doc.rootNode().childNodes():
        if n.name() == "Above right":
            n.setColorSpace("GRAYA", "U8", "Gray-D50-elle-V2-srgbtrc.icc")
    doc.waitForDone()
    doc.refreshProjection()
    doc.waitForDone()
    doc.exportImage(os.environ["OUT"], InfoObject())
    doc.exportImage(os.environ["OUT"] + ".png", InfoObject())
    doc.close()
