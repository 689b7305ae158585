#include "platform/registry_key.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace zib {
namespace {

TEST(RegistryFile, WritesRegedit4TextInShiftJisWithCrLf) {
  RegistryKey key;
  key.WriteBinary8("tLong", 135.0);
  key.WriteDword("CcdSizeH", 24);
  key.WriteDword("SafeStopAlt", -20);
  key.WriteString("HipCat", "C:\\星表\\\"hip\"");
  const std::string file = FormatRegistryFile(key);
  const std::string expected =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zib]\r\n"
      "\"tLong\"=hex:00,00,00,00,00,e0,60,40\r\n"
      "\"CcdSizeH\"=dword:00000018\r\n"
      "\"SafeStopAlt\"=dword:ffffffec\r\n"
      "\"HipCat\"=\"C:\\\\星表\\\\\\\"hip\\\"\"\r\n";
  EXPECT_EQ(file, Utf8ToSjis(expected));
  EXPECT_NE(file.find("\x90\xaf\x95\x5c"), std::string::npos);  // 星表 in Shift-JIS
}

TEST(RegistryFile, ParsesWhatItWritesAndKeepsTypesAndOrder) {
  RegistryKey key;
  key.WriteBinary8("a", -0.0);
  key.WriteDword("b", INT32_MIN);
  key.WriteString("c", "");
  key.Set({"d", 7, std::string("\x01\x00\xff", 3)});  // some other type, kept as bytes
  key.Set({"e", static_cast<uint32_t>(RegType::ExpandString), "%HOME%/星"});
  auto back = ParseRegistryFile(FormatRegistryFile(key));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Values().size(), key.Values().size());
  for (size_t i = 0; i < key.Values().size(); ++i) {
    EXPECT_EQ(back->Values()[i].name, key.Values()[i].name);
    EXPECT_EQ(back->Values()[i].type, key.Values()[i].type);
    EXPECT_EQ(back->Values()[i].data, key.Values()[i].data);
  }
}

TEST(RegistryFile, AcceptsLfLineEndsCommentsAndUpperCaseHex) {
  auto key = ParseRegistryFile(
      "REGEDIT4\n; hand edited\n[HKEY_CURRENT_USER\\Software\\Zib]\n\"x\"=dword:0000001A\n\"y\"=hex:\n");
  ASSERT_TRUE(key);
  int32_t x = 0;
  EXPECT_EQ(key->ReadDword("x", x), RegRead::Ok);
  EXPECT_EQ(x, 26);
  double y = 0;
  EXPECT_EQ(key->ReadBinary8("y", y), RegRead::WrongType);  // zero bytes, not eight
  EXPECT_EQ(key->ReadBinary8("z", y), RegRead::Missing);
}

TEST(RegistryFile, RejectsDamagedText) {
  const std::string head = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Zib]\r\n";
  const char* bad[] = {
      "",
      "\x00\x00\x00\x00",
      "REGEDIT5\r\n",
      "REGEDIT4\r\n\"x\"=dword:00000001\r\n",          // value outside the key
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseRegistryFile(text)) << text;
  const char* badLines[] = {
      "\"x\"=dword:0000001",   // seven digits
      "\"x\"=dword:0000001g",
      "\"x\"=hex:0,1",
      "\"x\"=hex:00,",
      "\"x\"=\"open",
      "\"x\"=\"a\\q\"",        // unknown escape
      "\"x\"=12",
      "x=dword:00000001",
      "\"x\"=dword:00000001\r\n\"x\"=dword:00000002",  // twice
      "[HKEY_CURRENT_USER\\Software\\Zib]",            // the key twice
  };
  for (const char* line : badLines) {
    std::string error;
    EXPECT_FALSE(ParseRegistryFile(head + line + "\r\n", &error)) << line;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(ParseRegistryFile(head));  // an empty key is fine
}

TEST(RegistryKey, WritingANameAgainReplacesItInPlace) {
  RegistryKey key;
  key.WriteDword("a", 1);
  key.WriteDword("b", 2);
  key.WriteString("a", "x");
  ASSERT_EQ(key.Values().size(), 2u);
  EXPECT_EQ(key.Values()[0].name, "a");
  int32_t v = 0;
  EXPECT_EQ(key.ReadDword("a", v), RegRead::WrongType);
}


// A file another program wrote, parsed, written by us and parsed again: the
// same values, and our file does not change when written once more.
TEST(RegistryFile, WhatItParsesItWritesBackUnchanged) {
  const std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zib]\r\n";
  struct Case {
    std::string line;
    std::string data;  // the value's data as parsed
    bool sjis;         // kept as the file's own bytes
  } cases[] = {
      {"\"a\"=\"plain\"", "plain", false},
      {"\"a\"=hex(1):2f,0a,61,00", "/\na", false},                       // a line feed in hex form
      {"\"a\"=\"tab\there\"", "tab\there", false},
      {std::string("\"a\"=\"/da\0\0bc\x81\"", 14), "/da", false},          // a NUL ends the text
      {std::string("\"a\"=\"x\0y\"", 9), "x", false},
      {"\"a\"=\"abc\x81\"", "abc\x81", true},                            // a stray lead byte
      {"\"a\"=\"\x83\x5c\xff\"", "\x83\x5c\xff", true},                  // ソ, then no Shift-JIS
      {"\"a\"=hex(1):61,81,20,00", "a\x81 ", true},
      {"\"a\"=hex(2):ff,0a,00", "\xff\n", true},
      {"\"N\xffme\"=dword:00000007", std::string("\x07\0\0\0", 4), true},
  };
  for (const Case& c : cases) {
    auto key = ParseRegistryFile(head + c.line + "\r\n");
    ASSERT_TRUE(key) << c.line;
    ASSERT_EQ(key->Values().size(), 1u) << c.line;
    EXPECT_EQ(key->Values()[0].data, c.data) << c.line;
    EXPECT_EQ(key->Values()[0].sjis, c.sjis) << c.line;
    const std::string written = FormatRegistryFile(*key);
    auto back = ParseRegistryFile(written);
    ASSERT_TRUE(back) << c.line;
    ASSERT_EQ(back->Values().size(), 1u) << c.line;
    EXPECT_EQ(back->Values()[0].name, key->Values()[0].name) << c.line;
    EXPECT_EQ(back->Values()[0].type, key->Values()[0].type) << c.line;
    EXPECT_EQ(back->Values()[0].data, key->Values()[0].data) << c.line;
    EXPECT_EQ(back->Values()[0].sjis, key->Values()[0].sjis) << c.line;
    EXPECT_EQ(FormatRegistryFile(*back), written) << c.line;
  }
}

}  // namespace
}  // namespace zib
