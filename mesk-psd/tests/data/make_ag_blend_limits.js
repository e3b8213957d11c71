// Writes ag_blend_limits.psd: one row per blend mode over a backdrop of
// channel values at the limits where the modes branch.
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const back = [0, 1, 128, 254, 255, 0, 255, 128, 100, 200];
const src  = [0, 0, 0, 1, 255, 255, 1, 127, 155, 55];
const modes = ['color burn', 'color dodge', 'divide', 'vivid light', 'hard mix'];
const W = back.length, H = modes.length;
function img(f) { const d = new Uint8ClampedArray(W * H * 4); for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) { const c = f(x, y); if (c) d.set(c, (y * W + x) * 4); } return { width: W, height: H, data: d }; }
const children = [{ name: 'Backdrop', imageData: img((x) => [back[x], back[x], back[x], 255]) }];
modes.forEach((m, row) => children.push({ name: m, blendMode: m, imageData: img((x, y) => y === row ? [src[x], src[x], src[x], 255] : null) }));
fs.writeFileSync(process.argv[2], writePsdBuffer({ width: W, height: H, children }, { generateThumbnail: false, noBackground: true }));
