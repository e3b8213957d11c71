// Writes ag_masks.psd: layer masks of every kind a painter meets.
const fs = require('fs');
const { writePsdBuffer } = require('ag-psd');
const W = 16, H = 12;
function solid(r, g, b, a = 255, w = W, h = H) {
  const d = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < w * h; i++) { d[i*4] = r; d[i*4+1] = g; d[i*4+2] = b; d[i*4+3] = a; }
  return { width: w, height: h, data: d };
}
function grey(w, h, f) {
  const d = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) { const v = f(x, y); const i = (y*w+x)*4; d[i]=d[i+1]=d[i+2]=v; d[i+3]=255; }
  return { width: w, height: h, data: d };
}
const bg = { width: W, height: H, data: new Uint8ClampedArray(W*H*4) };
for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) { const i = (y*W+x)*4; bg.data[i] = x*16; bg.data[i+1] = y*20; bg.data[i+2] = 128; bg.data[i+3] = 255; }
const psd = {
  width: W, height: H,
  children: [
    { name: 'Background', top: 0, left: 0, imageData: bg },
    { name: 'Masked', top: 0, left: 0, imageData: solid(230, 30, 30),
      mask: { top: 2, left: 3, bottom: 10, right: 13, defaultColor: 0, imageData: grey(10, 8, (x, y) => Math.min(255, x * 28)) } },
    { name: 'Disabled', top: 0, left: 0, imageData: solid(30, 30, 230, 128),
      mask: { top: 0, left: 0, bottom: 12, right: 16, defaultColor: 0, disabled: true, imageData: grey(16, 12, () => 0) } },
    { name: 'Group', opened: true, blendMode: 'normal',
      mask: { top: 0, left: 0, bottom: 12, right: 8, defaultColor: 0, imageData: grey(8, 12, (x, y) => 255) },
      children: [ { name: 'Inner', top: 0, left: 0, imageData: solid(30, 200, 60, 160) } ] },
    { name: 'Hidden by mask', top: 0, left: 0, imageData: solid(250, 250, 0),
      mask: { top: 0, left: 0, bottom: 0, right: 0, defaultColor: 0 } },
    { name: 'Vector', top: 0, left: 0, imageData: solid(200, 0, 200, 200),
      vectorMask: { paths: [ { open: false, operation: 'combine', fillRule: 'non-zero', knots: [
        { linked: true, points: [9, 1, 9, 1, 9, 1] },
        { linked: true, points: [15, 11, 15, 11, 15, 11] },
        { linked: true, points: [3, 11, 3, 11, 3, 11] } ] } ] } },
  ],
};
const vector = psd.children.pop();
const which = process.argv[3] || 'masks';
const hideAll = psd.children.pop();
if (which === 'vector') psd.children = [psd.children[0], vector];
if (which === 'hide') psd.children = [psd.children[0], hideAll];
fs.writeFileSync(process.argv[2], writePsdBuffer(psd, { generateThumbnail: false, noBackground: true }));
