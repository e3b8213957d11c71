// Writes ag_brightness.psd: a 16x8 grey (128) layer under a
// brightness/contrast adjustment layer, brightness 75, contrast 0, the
// current (non-legacy) transfer; ag-psd writes it as a "brit" block and a
// "CgEd" block.
// node make_ag_brightness.js OUT.psd   (ag-psd 34)
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const W = 16, H = 8;
const d = new Uint8ClampedArray(W * H * 4);
for (let i = 0; i < W * H; i++) d.set([128, 128, 128, 255], i * 4);
const adj = { type: 'brightness/contrast', brightness: 75, contrast: 0, meanValue: 127, labColorOnly: false, useLegacy: false };
const psd = { width: W, height: H, children: [{ name: 'bg', imageData: { width: W, height: H, data: d } }, { name: 'adj', adjustment: adj }] };
fs.writeFileSync(process.argv[2], writePsdBuffer(psd, { generateThumbnail: false, noBackground: true }));
