// Writes a bevel fixture: a mid-grey square and an anti-aliased disc on white,
// each with Bevel and Emboss at full highlight and shadow opacity.
// node make_ag_bevel.js OUT.psd STYLE SIZE SOFTEN DEPTH ANGLE ALTITUDE
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const W = 64, H = 40;
function layerData(f) {
  const d = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) { const c = f(x, y); if (!c) continue; const i = (y*W+x)*4; d.set(c, i); }
  return { width: W, height: H, data: d };
}
function disc(cx, cy, r, x, y) {
  let n = 0;
  for (let j = 0; j < 8; j++) for (let i = 0; i < 8; i++) { const px = x + (i + 0.5) / 8, py = y + (j + 0.5) / 8; if ((px-cx)**2 + (py-cy)**2 <= r*r) n++; }
  return n / 64;
}
const a = process.argv;
const style = a[3] || 'inner bevel', size = +(a[4] || 5), soften = +(a[5] || 0), depth = +(a[6] || 100), angle = +(a[7] || 120), altitude = +(a[8] || 30);
const bg = { name: 'Background', imageData: layerData(() => [255, 255, 255, 255]) };
const shape = { name: 'Shape', imageData: layerData((x, y) => {
    if (x >= 6 && x < 28 && y >= 8 && y < 32) return [128, 128, 128, 255];
    const c = disc(45, 20, 12, x, y); return c > 0 ? [128, 128, 128, Math.round(c * 255)] : null; }),
  effects: { bevel: { enabled: true, present: true, showInDialog: true, size: { units: 'Pixels', value: size }, angle, strength: depth / 100,
    highlightBlendMode: 'screen', shadowBlendMode: 'multiply', highlightColor: { r: 255, g: 255, b: 255 }, shadowColor: { r: 0, g: 0, b: 0 },
    style, highlightOpacity: 1, shadowOpacity: 1, soften: { units: 'Pixels', value: soften }, useGlobalLight: false, altitude,
    technique: 'smooth', direction: 'up', useTexture: false, useShape: false, antialiasGloss: false,
    contour: { name: 'Linear', curve: [ { x: 0, y: 0 }, { x: 255, y: 255 } ] } } } };
fs.writeFileSync(a[2], writePsdBuffer({ width: W, height: H, children: [bg, shape] }, { generateThumbnail: false, noBackground: true }));
