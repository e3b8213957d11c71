// Writes ag_overlays.psd: a 32x32 square with a linear gradient overlay
// (angle 90, scale 100, aligned with the layer, red at 0 to blue at 1) and a
// square with a pattern overlay that names an 8x8 checker stored in the
// document's pattern block.
// node make_ag_overlays.js OUT.psd   (ag-psd 34)
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const W = 72, H = 40;
function layerData(f) {
  const d = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) { const c = f(x, y); if (c) d.set(c, (y * W + x) * 4); }
  return { width: W, height: H, data: d };
}
const checker = new Uint8Array(8 * 8 * 4);
for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++)
  checker.set(((x >> 2) + (y >> 2)) % 2 ? [200, 30, 30, 255] : [30, 30, 200, 255], (y * 8 + x) * 4);
const id = 'b7e9d0c4-5a1f-4c2e-9d3b-8f6a2e1c4d57';
const bg = { name: 'Background', imageData: layerData(() => [255, 255, 255, 255]) };
const gradient = { name: 'Gradient', imageData: layerData((x, y) => (x >= 4 && x < 36 && y >= 4 && y < 36) ? [0, 0, 0, 255] : null),
  effects: { gradientOverlay: [ { enabled: true, present: true, showInDialog: true, blendMode: 'normal', opacity: 1, angle: 90, scale: 1, align: true, type: 'linear',
    gradient: { name: 'Custom', type: 'solid', smoothness: 1, colorStops: [ { color: { r: 255, g: 0, b: 0 }, location: 0, midpoint: 0.5 }, { color: { r: 0, g: 0, b: 255 }, location: 1, midpoint: 0.5 } ],
      opacityStops: [ { opacity: 1, location: 0, midpoint: 0.5 }, { opacity: 1, location: 1, midpoint: 0.5 } ] } } ] } };
const pattern = { name: 'Pattern', imageData: layerData((x, y) => (x >= 40 && x < 68 && y >= 8 && y < 40) ? [0, 128, 0, 255] : null),
  effects: { patternOverlay: { enabled: true, present: true, showInDialog: true, blendMode: 'normal', opacity: 1, scale: 1, align: true, pattern: { name: 'Checker', id } } } };
const psd = { width: W, height: H, children: [bg, gradient, pattern],
  patterns: [ { name: 'Checker', id, x: 0, y: 0, bounds: { x: 0, y: 0, w: 8, h: 8 }, data: checker } ] };
fs.writeFileSync(process.argv[2], writePsdBuffer(psd, { generateThumbnail: false, noBackground: true }));
