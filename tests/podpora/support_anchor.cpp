// Keeps the support library non-empty before the fakes and generators exist.
namespace zv::test {
int support_anchor() { return 0; }
}
