// The pages' one way to the system's notifications: each key at most once in ten minutes.

export interface NotificationRequest {
  klic: string;
  nadpis: string;
  text: string;
}

export interface NotificationFacility {
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<string>;
  notify(title: string, body: string): Promise<void> | void;
}

export const HOLD_MS = 600_000;

export class Odesilac {
  private readonly sent = new Map<string, number>();
  private facility: Promise<NotificationFacility> | undefined;

  constructor(
    private readonly load: () => Promise<NotificationFacility>,
    private readonly now: () => number
  ) {}

  async posli(request: NotificationRequest): Promise<boolean> {
    const now = this.now();
    const last = this.sent.get(request.klic);
    if (last !== undefined && now - last < HOLD_MS) return false;
    this.sent.set(request.klic, now);
    let facility: NotificationFacility;
    let allowed = false;
    try {
      facility = await (this.facility ??= this.load());
      allowed = await facility.isPermissionGranted();
      if (!allowed) allowed = (await facility.requestPermission()) === 'granted';
    } catch {
      allowed = false;
    }
    if (!allowed) {
      // A refusal must not hold the key back: the next try may be allowed.
      this.sent.delete(request.klic);
      return false;
    }
    for (const [k, t] of this.sent) if (now - t >= HOLD_MS) this.sent.delete(k);
    await facility!.notify(request.nadpis, request.text);
    return true;
  }
}
