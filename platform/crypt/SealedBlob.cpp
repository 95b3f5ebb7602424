// Sealing and opening of data-protection blobs with AES-256-GCM over OpenSSL's EVP interface.
#include "SealedBlob.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>

namespace tlm::platform::crypt {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'L', 'M', 'P'};
constexpr std::size_t kFixedHeader = 12;  // magic, version, flags, description length
constexpr std::uint16_t kFlagMachine = 1;
constexpr std::size_t kChunk = 1u << 30;  // EVP takes int lengths

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Feeds the authenticated data: the clear header, then the entropy with its length.
bool FeedAad(EVP_CIPHER_CTX* ctx, bool encrypt, std::span<const std::uint8_t> header,
             std::span<const std::uint8_t> entropy) {
  std::vector<std::uint8_t> aad(header.begin(), header.end());
  Put32(aad, static_cast<std::uint32_t>(entropy.size()));
  aad.insert(aad.end(), entropy.begin(), entropy.end());
  int len = 0;
  for (std::size_t at = 0; at < aad.size(); at += kChunk) {
    int n = static_cast<int>(std::min(kChunk, aad.size() - at));
    int ok = encrypt ? EVP_EncryptUpdate(ctx, nullptr, &len, aad.data() + at, n)
                     : EVP_DecryptUpdate(ctx, nullptr, &len, aad.data() + at, n);
    if (ok != 1) return false;
  }
  return true;
}

bool Start(EVP_CIPHER_CTX* ctx, bool encrypt, const SecretKey& key, const std::uint8_t* nonce) {
  auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  return init(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(SealedBlob::kNonceSize), nullptr) == 1 &&
         init(ctx, nullptr, nullptr, key.Data(), nonce) == 1;
}

}  // namespace

bool SealedBlob::Seal(const SecretKey& key, KeyScope scope, std::u16string_view description,
                      std::span<const std::uint8_t> plain, std::span<const std::uint8_t> entropy,
                      std::vector<std::uint8_t>& out) {
  if (description.size() > (UINT32_MAX - kFixedHeader) / 2) return false;
  out.assign(std::begin(kMagic), std::end(kMagic));
  Put16(out, kVersion);
  Put16(out, scope == KeyScope::Machine ? kFlagMachine : 0);
  Put32(out, static_cast<std::uint32_t>(description.size() * 2));
  for (char16_t c : description) Put16(out, static_cast<std::uint16_t>(c));
  std::size_t headerSize = out.size();
  out.resize(headerSize + kNonceSize + plain.size() + kTagSize);
  std::uint8_t* nonce = out.data() + headerSize;
  std::uint8_t* cipher = nonce + kNonceSize;
  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return false;

  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || !Start(ctx.get(), true, key, nonce) ||
      !FeedAad(ctx.get(), true, std::span(out.data(), headerSize), entropy))
    return false;
  int len = 0;
  for (std::size_t at = 0; at < plain.size(); at += kChunk) {
    int n = static_cast<int>(std::min(kChunk, plain.size() - at));
    if (EVP_EncryptUpdate(ctx.get(), cipher + at, &len, plain.data() + at, n) != 1) return false;
  }
  if (EVP_EncryptFinal_ex(ctx.get(), cipher + plain.size(), &len) != 1) return false;
  return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                             cipher + plain.size()) == 1;
}

bool SealedBlob::ParseHeader(std::span<const std::uint8_t> blob, BlobHeader& header) {
  if (blob.size() < kFixedHeader || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0) return false;
  std::uint16_t version = static_cast<std::uint16_t>(blob[4] | blob[5] << 8);
  std::uint16_t flags = static_cast<std::uint16_t>(blob[6] | blob[7] << 8);
  std::uint32_t descriptionBytes = Get32(blob.data() + 8);
  if (version != kVersion || (flags & ~kFlagMachine) != 0 || descriptionBytes % 2 != 0) return false;
  std::size_t rest = blob.size() - kFixedHeader;
  if (descriptionBytes > rest || rest - descriptionBytes < kNonceSize + kTagSize) return false;
  header.scope = (flags & kFlagMachine) ? KeyScope::Machine : KeyScope::User;
  header.description.clear();
  const std::uint8_t* text = blob.data() + kFixedHeader;
  for (std::uint32_t i = 0; i < descriptionBytes; i += 2)
    header.description.push_back(static_cast<char16_t>(text[i] | text[i + 1] << 8));
  header.plainSize = rest - descriptionBytes - kNonceSize - kTagSize;
  return true;
}

bool SealedBlob::Open(const SecretKey& key, std::span<const std::uint8_t> blob, const BlobHeader& header,
                      std::span<const std::uint8_t> entropy, std::uint8_t* plain) {
  std::size_t headerSize = blob.size() - header.plainSize - kNonceSize - kTagSize;
  const std::uint8_t* nonce = blob.data() + headerSize;
  const std::uint8_t* cipher = nonce + kNonceSize;
  std::uint8_t tag[kTagSize];
  std::memcpy(tag, cipher + header.plainSize, kTagSize);

  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || !Start(ctx.get(), false, key, nonce) ||
      !FeedAad(ctx.get(), false, blob.first(headerSize), entropy))
    return false;
  int len = 0;
  for (std::size_t at = 0; at < header.plainSize; at += kChunk) {
    int n = static_cast<int>(std::min(kChunk, header.plainSize - at));
    if (EVP_DecryptUpdate(ctx.get(), plain + at, &len, cipher + at, n) != 1) return false;
  }
  std::uint8_t tail[16];
  return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), tail, &len) == 1;
}

}  // namespace tlm::platform::crypt
