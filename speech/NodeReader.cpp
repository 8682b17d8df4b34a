#include "speech/NodeReader.h"

// Skeleton: filled in with the node reader.

bool ReadNode(const xml::Node&, std::u16string&, int, const xml::Node&) { return true; }
void RemoveSpaceEntities(const xml::Node&) {}
char16_t GetPreviousCharCode(const xml::Node&) { return 0; }
int BlinkKind(const xml::Node&) { return -1; }
bool ReadTildeAsRange(std::u16string&) { return false; }
namespace {
ReadRewriteProc g_readRewrite = nullptr;
}
void SetReadRewriteProc(ReadRewriteProc proc) { g_readRewrite = proc; }
ReadRewriteProc GetReadRewriteProc() { return g_readRewrite; }
