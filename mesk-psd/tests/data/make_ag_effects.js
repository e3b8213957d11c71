// Writes ag_effects.psd: a stroke around a hard-edged square and an
// anti-aliased disc, a gradient overlay and a pattern overlay.
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const W = 32, H = 20;
function layerData(f) {
  const d = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) { const c = f(x, y); if (!c) continue; const i = (y*W+x)*4; d.set(c, i); }
  return { width: W, height: H, data: d };
}
// Coverage of a disc by 8x8 supersampling.
function disc(cx, cy, r, x, y) {
  let n = 0;
  for (let j = 0; j < 8; j++) for (let i = 0; i < 8; i++) { const px = x + (i + 0.5) / 8, py = y + (j + 0.5) / 8; if ((px-cx)**2 + (py-cy)**2 <= r*r) n++; }
  return n / 64;
}
const which = process.argv[3] || 'all';
const bg = { name: 'Background', imageData: layerData(() => [255, 255, 255, 255]) };
const stroke = { name: 'Stroke', imageData: layerData((x, y) => {
    if (x >= 4 && x < 12 && y >= 5 && y < 15) return [40, 60, 200, 255];
    const c = disc(23, 10, 5, x, y); return c > 0 ? [40, 60, 200, Math.round(c * 255)] : null; }),
  effects: { stroke: [ { enabled: true, present: true, showInDialog: true, size: { units: 'Pixels', value: 3 }, position: 'outside', fillType: 'color', blendMode: 'normal', opacity: 1, color: { r: 255, g: 0, b: 0 } } ] } };
const gradient = { name: 'Gradient', imageData: layerData((x, y) => (x >= 2 && x < 30 && y >= 2 && y < 18) ? [0, 0, 0, 255] : null),
  effects: { gradientOverlay: [ { enabled: true, present: true, showInDialog: true, blendMode: 'normal', opacity: 1, angle: 0, scale: 1, align: true, type: 'linear',
    gradient: { name: 'Custom', type: 'solid', smoothness: 1, colorStops: [ { color: { r: 255, g: 0, b: 0 }, location: 0, midpoint: 0.5 }, { color: { r: 0, g: 0, b: 255 }, location: 1, midpoint: 0.5 } ],
      opacityStops: [ { opacity: 1, location: 0, midpoint: 0.5 }, { opacity: 1, location: 1, midpoint: 0.5 } ] } } ] } };
const pattern = { name: 'Pattern', imageData: layerData((x, y) => (x < 8 && y < 8) ? [0, 128, 0, 255] : null),
  effects: { patternOverlay: { enabled: true, present: true, showInDialog: true, blendMode: 'multiply', opacity: 0.5, scale: 1, align: true, pattern: { name: 'Dots', id: '5e1c0ad2-2c8e-11d9-95a5-95b1cdd2a19e' } } } };
let children = [bg, gradient, pattern];
if (which === 'stroke') children = [bg, stroke];
fs.writeFileSync(process.argv[2], writePsdBuffer({ width: W, height: H, children }, { generateThumbnail: false, noBackground: true }));
