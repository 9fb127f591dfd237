// Packs the finished pages for the program: every file as one Brotli stream in
// a single blob, a C++ table of paths and offsets, and the policy hashes of the
// scripts (each file under /_app/immutable/ and every inline script of a page).
// Usage: node zabal.mjs <pages folder> <blob out> <table .cpp out> <blob symbol>
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync, mkdirSync, statSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const [root, blobPath, tablePath, symbol] = process.argv.slice(2);
if (!root || !blobPath || !tablePath || !symbol) {
  console.error('usage: zabal.mjs <pages folder> <blob out> <table .cpp out> <blob symbol>');
  process.exit(2);
}

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? walk(full) : [full];
  });
}

const policySource = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;

function inlineScripts(html) {
  const found = [];
  for (const m of html.matchAll(/<script(\s[^>]*)?>([\s\S]*?)<\/script\s*>/gi)) {
    if (m[1] && /\ssrc\s*=/i.test(m[1])) continue;
    found.push(m[2]);
  }
  return found;
}

const cxx = (s) => JSON.stringify(s); // JSON string escapes are valid C++ for these texts

const files = walk(root)
  .map((full) => ({ full, path: '/' + relative(root, full).split(sep).join('/') }))
  .sort((a, b) => (Buffer.from(a.path) < Buffer.from(b.path) ? -1 : a.path === b.path ? 0 : 1));

const chunks = [];
const entries = [];
const scriptHashes = [];
const pageHashes = [];
let offset = 0;
for (const f of files) {
  const plain = readFileSync(f.full);
  const packed = brotliCompressSync(plain, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: plain.length }
  });
  chunks.push(packed);
  entries.push(`    {${cxx(f.path)}, ${offset}u, ${packed.length}u},`);
  offset += packed.length;
  if (f.path.startsWith('/_app/immutable/') && f.path.endsWith('.js')) scriptHashes.push(policySource(plain));
  if (f.path.endsWith('.html')) {
    const inline = inlineScripts(plain.toString('utf8')).map((s) => policySource(Buffer.from(s, 'utf8')));
    if (inline.length) pageHashes.push({ path: f.path, inline });
  }
}

mkdirSync(dirname(blobPath), { recursive: true });
writeFileSync(blobPath, Buffer.concat(chunks));

const pageLists = pageHashes
  .map((p, i) => `constexpr std::string_view k_page_${i}[] = {\n${p.inline.map((h) => `    ${cxx(h)},`).join('\n')}\n};`)
  .join('\n');
const pageTable = pageHashes.map((p, i) => `    {${cxx(p.path)}, k_page_${i}},`).join('\n');

const table = `// Generated from the built pages; do not edit.
#include "kontext/vlozene_stranky.hpp"
#include "embedded/${symbol}.hpp"

namespace {

constexpr zv::AssetEntry k_files[] = {
${entries.join('\n')}
};

constexpr std::string_view k_script_hashes[] = {
${scriptHashes.map((h) => `    ${cxx(h)},`).join('\n') || '    ""'}
};

${pageLists}

constexpr zv::PageHashes k_pages[] = {
${pageTable || '    {"", {}}'}
};

} // namespace

zv::EmbeddedAssets zv::embedded_web_assets()
{
    EmbeddedAssets assets;
    assets.blob = ${symbol}();
    assets.files = k_files;
    assets.script_hashes = std::span(k_script_hashes, ${scriptHashes.length}u);
    assets.page_hashes = std::span(k_pages, ${pageHashes.length}u);
    return assets;
}
`;
mkdirSync(dirname(tablePath), { recursive: true });
writeFileSync(tablePath, table);
console.log(`zabal: ${files.length} files, ${offset} bytes packed, ${scriptHashes.length} script hashes`);
