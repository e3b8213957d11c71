#!/bin/sh
# Regenerates the pictures "written by other programs" that the decoder tests
# read. Needs ImageMagick 6 and the webp tools; the build never runs this.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert

# The 8x8 reference picture: a colour ramp whose alpha is 255 in the top half,
# 128 in the third row pair and 0 in the last two rows.
python3 - <<'PY'
w = h = 8
rows = []
for y in range(h):
    for x in range(w):
        a = 255 if y < 4 else (128 if y < 6 else 0)
        rows += [x * 32, y * 32, 255 - x * 16, a]
open("ref.pam", "wb").write(b"P7\nWIDTH 8\nHEIGHT 8\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" + bytes(rows))
# 16-bit grey samples 65535, 128, 129 and 0.
g = [65535, 128, 129, 0]
open("grey16.pgm", "wb").write(b"P5\n4 1\n65535\n" + b"".join(v.to_bytes(2, "big") for v in g))
PY

$IM ref.pam ref.png
$IM ref.pam -alpha off opaque.ppm
$IM grey16.pgm -depth 16 grey16.png
$IM ref.pam PNG64:rgba16.png
$IM ref.pam PNG8:palette.png
$IM ref.pam -colorspace Gray -depth 8 grey_alpha.png
$IM ref.pam -interlace PNG interlaced.png
$IM opaque.ppm -quality 95 rgb.jpg
$IM opaque.ppm -colorspace Gray -quality 95 grey.jpg
$IM opaque.ppm -colorspace CMYK -quality 95 cmyk.jpg
$IM opaque.ppm -interlace JPEG -quality 95 progressive.jpg
$IM ref.pam \( ref.pam -negate \) -set dispose background -loop 0 anim.gif
cwebp -quiet -lossless ref.png -o lossless.webp
cwebp -quiet -q 95 ref.png -o lossy.webp
$IM ref.pam -depth 16 rgba16.tif
$IM opaque.ppm -colorspace CMYK -depth 16 cmyk16.tif
$IM ref.pam -define tiff:tile-geometry=16x16 tiled.tif
# Its RGB tiles are stored with the byte count of RGBA ones.
$IM opaque.ppm -define tiff:tile-geometry=16x16 tiled_rgb.tif
$IM opaque.ppm -colorspace Gray -depth 8 grey.tif
$IM ref.pam -orient TopLeft -compress RLE rle.tga
$IM opaque.ppm BMP3:rgb24.bmp
$IM ref.pam \( -clone 0 -resize 4x4 \) multi.ico
# ImageMagick 6 writes HDR and EXR samples without taking them to linear light;
# these two only serve as damaged-file material now.
$IM opaque.ppm ref.hdr
$IM ref.pam half.exr
$IM ref.pam -define dds:compression=dxt1 -define dds:mipmaps=0 dxt1.dds
$IM ref.pam -define dds:compression=dxt5 -define dds:mipmaps=0 dxt5.dds
$IM ref.pam -define dds:compression=none -define dds:mipmaps=0 plain.dds
$IM opaque.ppm -depth 16 rgb16.ppm
rm -f grey16.pgm
# How ImageMagick itself decodes its block-compressed files, to compare against.
$IM dxt1.dds dxt1_decoded.pam
$IM dxt5.dds dxt5_decoded.pam
# A run-length BMP (RLE8) and how ImageMagick decodes it.
$IM ref.pam -alpha off -colors 200 -compress RLE BMP3:rle8.bmp
$IM rle8.bmp rle8_decoded.pam
# Bottom-left TGA files, plain and run-length, as Pillow writes them by default
# (ImageMagick 6 writes the rows top-first under a bottom-left descriptor).
$IM ref.pam ref_for_pil.png
/usr/bin/python3 - <<'PY'
from PIL import Image
im = Image.open("ref_for_pil.png").convert("RGBA")
im.save("bottom_left.tga")
im.save("bottom_left_rle.tga", rle=True)
PY
rm -f ref_for_pil.png
# Float pictures in linear light, and an AVIF, from OpenImageIO (openimageio-tools).
oiiotool opaque.ppm --colorconvert sRGB linear -d half -o linear.exr
oiiotool opaque.ppm --colorconvert sRGB linear -o linear.hdr
oiiotool opaque.ppm --colorconvert sRGB linear -d float -o linear_float.tif
oiiotool opaque.ppm -o ref.avif
# Pictures stored sideways with the orientation tag saying how to stand them
# up: JPEG with an EXIF block (big- and little-endian, as cameras write them),
# TIFF in strips and in tiles. ImageMagick's upright version is kept beside each.
$IM opaque.ppm -crop 8x4+0+0 +repage -quality 100 -sampling-factor 1x1 orient_plain.jpg
/usr/bin/python3 - <<'PY'
import struct
jpeg = open("orient_plain.jpg", "rb").read()
for name, order, value in (("orient6.jpg", "MM", 6), ("orient8.jpg", "II", 8)):
    e = ">" if order == "MM" else "<"
    tiff = (order.encode() + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", 1)
            + struct.pack(e + "HHIHH", 0x112, 3, 1, value, 0) + struct.pack(e + "I", 0))
    app1 = b"Exif\0\0" + tiff
    open(name, "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
PY
rm -f orient_plain.jpg
$IM ref.pam -crop 8x6+0+0 +repage -orient RightTop orient_righttop.tif
$IM ref.pam -crop 8x6+0+0 +repage -orient LeftBottom -define tiff:tile-geometry=16x16 orient_leftbottom_tiled.tif
for f in orient6.jpg orient8.jpg orient_righttop.tif orient_leftbottom_tiled.tif; do
  $IM "$f" -auto-orient "${f%.*}_upright.pam"
done
# PNG with an eXIf chunk after the pixels (6: a quarter clockwise) and an
# extended WebP with an EXIF chunk (8: a quarter anticlockwise), with their
# upright versions turned by ImageMagick.
$IM opaque.ppm -crop 8x4+0+0 +repage orient_plain.png
$IM orient_plain.png -define webp:lossless=true orient_plain.webp
/usr/bin/python3 - <<'PY'
import struct, zlib
def exif(order, value):
    e = ">" if order == "MM" else "<"
    return (order.encode() + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", 1)
            + struct.pack(e + "HHIHH", 0x112, 3, 1, value, 0) + struct.pack(e + "I", 0))
png = open("orient_plain.png", "rb").read()
body = exif("MM", 6)
chunk = struct.pack(">I", len(body)) + b"eXIf" + body + struct.pack(">I", zlib.crc32(b"eXIf" + body))
iend = png.rindex(b"IEND") - 4
open("orient6.png", "wb").write(png[:iend] + chunk + png[iend:])
webp = open("orient_plain.webp", "rb").read()
assert webp[12:16] == b"VP8L"
vp8l = webp[12:]
body = exif("II", 8)
exif_chunk = b"EXIF" + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
vp8x = b"VP8X" + struct.pack("<I", 10) + bytes([0x08, 0, 0, 0]) + (8 - 1).to_bytes(3, "little") + (4 - 1).to_bytes(3, "little")
payload = b"WEBP" + vp8x + vp8l + exif_chunk
open("orient8.webp", "wb").write(b"RIFF" + struct.pack("<I", len(payload)) + payload)
PY
$IM orient_plain.png -rotate 90 orient6_png_upright.pam
$IM orient_plain.png -rotate -90 orient8_webp_upright.pam
# An animated WebP (the picture, then its negative) whose EXIF chunk after the
# frames says 6: its first frame is turned like a still picture.
$IM -delay 10 orient_plain.png \( orient_plain.png -negate \) -define webp:lossless=true orient_anim_plain.webp
/usr/bin/python3 - <<'PY'
import struct
def exif(order, value):
    e = ">" if order == "MM" else "<"
    return (order.encode() + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", 1)
            + struct.pack(e + "HHIHH", 0x112, 3, 1, value, 0) + struct.pack(e + "I", 0))
webp = open("orient_anim_plain.webp", "rb").read()
webp = webp[:8 + struct.unpack("<I", webp[4:8])[0]]  # ImageMagick 6 appends a stray still after the RIFF
assert webp[12:16] == b"VP8X" and webp[20] & 0x02
body = exif("MM", 6)
exif_chunk = b"EXIF" + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
payload = webp[8:20] + bytes([webp[20] | 0x08]) + webp[21:] + exif_chunk
open("orient6_anim.webp", "wb").write(b"RIFF" + struct.pack("<I", len(payload)) + payload)
PY
$IM orient_plain.png -rotate 90 orient6_anim_upright.pam
# Lossless AVIF with rotation and mirror boxes, written through libavif; the
# upright versions are turned by ImageMagick, and GIMP shows the files so.
cat > irot.c <<'C'
#include <avif/avif.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char** argv) {  /* in.pam out.avif angle mode (-1: no box) */
    FILE* f = fopen(argv[1], "rb");
    unsigned w = 0, h = 0;
    char line[128];
    while (fgets(line, sizeof line, f) && strncmp(line, "ENDHDR", 6) != 0) {
        sscanf(line, "WIDTH %u", &w);
        sscanf(line, "HEIGHT %u", &h);
    }
    unsigned char* px = malloc((size_t)w * h * 4);
    if (fread(px, 4, (size_t)w * h, f) != (size_t)w * h) return 3;
    avifImage* img = avifImageCreate(w, h, 8, AVIF_PIXEL_FORMAT_YUV444);
    img->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, img);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.pixels = px;
    rgb.rowBytes = w * 4;
    if (avifImageRGBToYUV(img, &rgb) != AVIF_RESULT_OK) return 4;
    const int angle = atoi(argv[3]), mode = atoi(argv[4]);
    if (angle >= 0) { img->transformFlags |= AVIF_TRANSFORM_IROT; img->irot.angle = (uint8_t)angle; }
    if (mode >= 0) { img->transformFlags |= AVIF_TRANSFORM_IMIR; img->imir.mode = (uint8_t)mode; }
    avifEncoder* enc = avifEncoderCreate();
    enc->minQuantizer = enc->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    enc->minQuantizerAlpha = enc->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    avifRWData out = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(enc, img, &out) != AVIF_RESULT_OK) return 5;
    FILE* o = fopen(argv[2], "wb");
    fwrite(out.data, 1, out.size, o);
    return fclose(o) != 0;
}
C
cc -O1 irot.c -o irot $(pkg-config --cflags --libs libavif)
$IM orient_plain.png -alpha on -define pam:format=RGB_ALPHA orient_plain.pam
./irot orient_plain.pam orient_irot1.avif 1 -1
./irot orient_plain.pam orient_irot3_imir1.avif 3 1
$IM orient_plain.pam -rotate -90 orient_irot1_upright.pam
$IM orient_plain.pam -rotate 90 -flop orient_irot3_imir1_upright.pam
rm -f irot irot.c orient_plain.pam orient_plain.png orient_plain.webp orient_anim_plain.webp
# Indexed TIFF with an alpha sample beside each index: 8-bit as GIMP 2.10
# writes an indexed picture with transparency (from an 8x6 palette PNG of a
# red-to-blue ramp fading out), and ImageMagick's own; each with how
# ImageMagick decodes it.
$IM -size 8x6 gradient:red-blue \( -size 8x6 gradient:white-none \) -compose copyopacity -composite -depth 8 \
  -type PaletteAlpha palette_ramp.png
gimp-console-2.10 -i -b "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$PWD/palette_ramp.png\" \"p\")))) \
  (gimp-file-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) \
  \"$PWD/palette_alpha_gimp.tif\" \"p\") (gimp-quit 0))"
rm -f palette_ramp.png
$IM ref.pam -crop 4x8+0+0 +repage -type PaletteAlpha palette_alpha4.tif
for f in palette_alpha_gimp.tif palette_alpha4.tif; do $IM "$f" "${f%.tif}_decoded.pam"; done
# The reference at GIMP 2.10's half-float linear precision, written as TIFF:
# 16-bit floating-point samples in linear light with unassociated alpha.
$IM ref.pam PNG32:half_src.png
gimp-console-2.10 -i -b "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$PWD/half_src.png\" \"h\"))) \
  (lay (car (gimp-image-get-active-drawable img)))) (gimp-image-convert-precision img PRECISION-HALF-LINEAR) \
  (file-tiff-save RUN-NONINTERACTIVE img lay \"$PWD/half_linear_gimp.tif\" \"h\" 1) (gimp-quit 0))"
rm -f half_src.png
