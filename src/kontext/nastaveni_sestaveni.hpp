#pragma once
// Build settings of a deployment: the outside hosts and the updater's public
// key. The defaults are placeholders that reach nothing (.invalid never
// resolves) and carry no key; a deployment sets the CMake cache variables of
// the same names (src/CMakeLists.txt).

#ifndef ZV_HOST_AION2_WEB
#define ZV_HOST_AION2_WEB "https://aion2.zv-app.invalid"
#endif
#ifndef ZV_HOST_MAIN_WEB
#define ZV_HOST_MAIN_WEB "https://zv-app.invalid"
#endif
#ifndef ZV_HOST_POE2_WEB
#define ZV_HOST_POE2_WEB "https://poe2.zv-app.invalid"
#endif
#ifndef ZV_HOST_CHAT_AVATARS
#define ZV_HOST_CHAT_AVATARS "https://avatars.chat.invalid"
#endif
#ifndef ZV_DOMAIN_PUBLISHER_CDN
#define ZV_DOMAIN_PUBLISHER_CDN "cdn.publisher.invalid"
#endif
#ifndef ZV_DOMAIN_PUBLISHER_GAME_WEB
#define ZV_DOMAIN_PUBLISHER_GAME_WEB "game.publisher.invalid"
#endif
#ifndef ZV_DOMAIN_PUBLISHER_CORPORATE
#define ZV_DOMAIN_PUBLISHER_CORPORATE "publisher.invalid"
#endif
#ifndef ZV_HOST_PUBLISHER_AION2_API
#define ZV_HOST_PUBLISHER_AION2_API "https://aion2-api.publisher.invalid"
#endif
#ifndef ZV_HOST_PUBLISHER_SEARCH_API
#define ZV_HOST_PUBLISHER_SEARCH_API "https://search-api.publisher.invalid"
#endif
#ifndef ZV_HOST_PUBLISHER_TW_WEB
#define ZV_HOST_PUBLISHER_TW_WEB "https://tw.publisher.invalid"
#endif
// The minisign public key (Base64 of the key file); empty: no update can be verified.
#ifndef ZV_UPDATER_PUBKEY
#define ZV_UPDATER_PUBKEY ""
#endif
// A test build's trust anchors (a PEM file) for the HTTP client and the
// updater, in place of the system's; empty in every other build.
#ifndef ZV_TEST_CA_FILE
#define ZV_TEST_CA_FILE ""
#endif
// 1 builds the development form of the policy (the local development server admitted).
#ifndef ZV_DEVELOPMENT
#define ZV_DEVELOPMENT 0
#endif
