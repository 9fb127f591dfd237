// The outside addresses of this build. A deployment sets them through the same build settings as the
// program's HTTP scope (ZV_HOST_*); the defaults reach nothing.
const env = (import.meta.env ?? {}) as Record<string, string | undefined>;
const bez = (v: string) => v.replace(/\/+$/, '');

export const ADRESY = {
  aion2Web: bez(env.VITE_ZV_HOST_AION2_WEB || 'https://aion2.zv-app.invalid'),
  hlavniWeb: bez(env.VITE_ZV_HOST_MAIN_WEB || 'https://zv-app.invalid'),
  poe2Web: bez(env.VITE_ZV_HOST_POE2_WEB || 'https://poe2.zv-app.invalid'),
  avatary: bez(env.VITE_ZV_HOST_CHAT_AVATARS || 'https://avatars.chat.invalid')
};

// The service's main domain: requests to it and its subdomains carry the build header.
export const DOMENA_SLUZBY = new URL(ADRESY.hlavniWeb).hostname;
