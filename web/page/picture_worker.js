// The picture worker: paints a large picture of a form (its SVG, as the core draws it) onto a
// canvas of its own, away from the page, sending the drawing so far every fifth of a second and
// at its end where each component can be clicked. A new picture asked for stops the one being
// painted.
import { paintSvg, svgSize } from './svg_painter.js';

let current = 0;

// An embedded picture (a data: URL) as something the canvas draws; null for what it cannot read.
async function decodeImage(href) {
  const found = /^data:([^;,]*)(;base64)?,(.*)$/s.exec(href.trim());
  if (!found) return null;
  try {
    let bytes;
    if (found[2]) {
      const binary = atob(found[3].replace(/\s+/g, ''));
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    } else {
      bytes = new TextEncoder().encode(decodeURIComponent(found[3]));
    }
    return await createImageBitmap(new Blob([bytes], { type: found[1] || 'application/octet-stream' }));
  } catch {
    return null;
  }
}

// The most pixels a canvas is given; a larger picture is drawn smaller.
const MOST_PIXELS = 64 * 1024 * 1024;
const MOST_SIDE = 16384;

self.onmessage = async ({ data }) => {
  const { id, bytes, scale: wanted = 1 } = data;
  current = id;
  const text = new TextDecoder('utf-8').decode(bytes);
  const size = svgSize(text);
  if (!size || size.width <= 0 || size.height <= 0) {
    self.postMessage({ id, error: 'The picture of this form could not be read.' });
    return;
  }
  let scale = wanted;
  scale = Math.min(scale, MOST_SIDE / size.width, MOST_SIDE / size.height, Math.sqrt(MOST_PIXELS / (size.width * size.height)));
  const canvas = new OffscreenCanvas(Math.max(1, Math.round(size.width * scale)), Math.max(1, Math.round(size.height * scale)));
  const context = canvas.getContext('2d');
  const [vx, vy, vw, vh] = size.viewBox;
  context.scale((canvas.width / vw), (canvas.height / vh));
  context.translate(-vx, -vy);
  let shown = performance.now();
  const progress = async (fraction) => {
    if (performance.now() - shown < 200) return current === id;
    const bitmap = await createImageBitmap(canvas);
    if (current !== id) return false;
    self.postMessage({ id, fraction, bitmap }, [bitmap]);
    shown = performance.now();
    // Messages that came meanwhile (a new picture) are taken before going on.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return current === id;
  };
  const painted = await paintSvg(text, context, { decodeImage, progress });
  if (painted.stopped || current !== id) return;
  // Where each component can be clicked, in the picture's coordinates: [component, x, y, width,
  // height] in paint order.
  const boxes = new Float64Array(painted.boxes.length * 5);
  painted.boxes.forEach((box, k) => boxes.set(box, 5 * k));
  const bitmap = canvas.transferToImageBitmap();
  self.postMessage({ id, done: true, bitmap, boxes, width: size.width, height: size.height, viewBox: size.viewBox,
    form: painted.form, className: painted.className, unknown: [...painted.unknown] }, [bitmap, boxes.buffer]);
};
