// An own map's picture: decoded, scaled to at most 1600 pixels on the longer side and kept as a JPEG data URL.
import { MAX_PICTURE_SIDE } from './model';
import { scaledSize } from './soubor';

export async function obrazekNaJpeg(soubor: Blob): Promise<string> {
  const bitmapa = await createImageBitmap(soubor);
  try {
    const { w, h } = scaledSize(bitmapa.width, bitmapa.height, MAX_PICTURE_SIDE);
    const platno = document.createElement('canvas');
    platno.width = w;
    platno.height = h;
    const kresba = platno.getContext('2d');
    if (!kresba) throw new Error('canvas');
    kresba.drawImage(bitmapa, 0, 0, w, h);
    return platno.toDataURL('image/jpeg', 0.85);
  } finally {
    bitmapa.close();
  }
}
