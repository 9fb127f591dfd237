// One static page application: index.html starts it for every route, nothing runs on a server.
export const prerender = false;
export const ssr = false;
export const trailingSlash = 'never';
