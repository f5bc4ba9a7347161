// Values to and from XML texts.
#include "units/xml_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "units/xml_owners.h"

namespace {

// Checks the conversion of values to XML text and back, using a small libxml2 document held in
// memory. Attr and Content read back what the writers put in, through an owning pointer because
// libxml2 returns an allocated copy, and give "(absent)" for a null result so that a missing
// attribute differs from an empty one. The readers are fed plain strings, including null and
// malformed ones, and must answer with a fixed value instead of failing.
std::string Attr(xmlNode* node, const char* name) {
  XmlCharPtr v(xmlGetProp(node, XmlText(name)));
  return v ? reinterpret_cast<const char*>(v.get()) : "(absent)";
}

std::string Content(xmlNode* node) {
  XmlCharPtr v(xmlNodeGetContent(node));
  return v ? reinterpret_cast<const char*>(v.get()) : "(absent)";
}

TEST(XmlValues, WritersByKind) {
  XmlDocPtr doc(xmlNewDoc(XmlText("1.0")));
  xmlNode* root = xmlNewNode(nullptr, XmlText("r"));
  xmlDocSetRootElement(doc.get(), root);
  // A child element is returned so that the caller can add to it, while writing an attribute
  // returns null even on success.
  xmlNode* child = XmlPutInt(kXmlChildElement, root, "n", -42);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Content(child), "-42");
  EXPECT_EQ(XmlPutBool(kXmlAttribute, root, "b", true), nullptr);
  EXPECT_EQ(Attr(root, "b"), "true");
  XmlPutBool(kXmlAttribute, root, "b", false);
  EXPECT_EQ(Attr(root, "b"), "false");
  XmlPutColor(kXmlAttribute, root, "c", 0xFF10A0BFu);
  EXPECT_EQ(Attr(root, "c"), "#FF10A0BF");
  XmlPutText(kXmlAttribute, root, "t", "a<b&\"c\"");
  EXPECT_EQ(Attr(root, "t"), "a<b&\"c\"");
  XmlPutWideText(kXmlAttribute, root, "w", u"\u00B0C");
  // The expected literal is split because C is a hex digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(Attr(root, "w"),
            "\xC2\xB0"
            "C");
  XmlPutUInt(kXmlAttribute, root, "u", 4000000000u);
  EXPECT_EQ(Attr(root, "u"), "4000000000");
  XmlPutUInt64(kXmlAttribute, root, "u64", 18446744073709551615ull);
  EXPECT_EQ(Attr(root, "u64"), "18446744073709551615");
  // Only the low 8 bits are kept: 0x1FF becomes 0xFF, written as 255.
  XmlPutByte(kXmlAttribute, root, "y", 0x1FF);
  EXPECT_EQ(Attr(root, "y"), "255");
  // 3 is neither the attribute nor the child element kind, so nothing is written.
  EXPECT_EQ(XmlPutDouble(3, root, "d", 1.5), nullptr);
  EXPECT_EQ(Attr(root, "d"), "(absent)");
  EXPECT_EQ(XmlPutInt(kXmlChildElement, nullptr, "n", 1), nullptr);
}

TEST(XmlValues, DoublesReadBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},          {1234567, "1234567"}, {1.0 / 3, "0.3333333333333333"},
               {-2.5e-7, "-2.5e-07"}, {100, "100"},         {1e21, "1e+21"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundTripDoubleText(c.value), c.text);
    // The text must be short for simple values, yet carry enough digits to restore the same bits,
    // so equality is exact.
    EXPECT_EQ(XmlGetDouble(RoundTripDoubleText(c.value).c_str()), c.value);
  }
  for (const double v :
       {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 0.30479999999999996})
    EXPECT_EQ(XmlGetDouble(RoundTripDoubleText(v).c_str()), v);
}

TEST(XmlValues, Readers) {
  EXPECT_TRUE(XmlTextIsTrue("true"));
  // Only the first four characters count, and case matters.
  EXPECT_TRUE(XmlTextIsTrue("trueish"));
  EXPECT_FALSE(XmlTextIsTrue("True"));
  EXPECT_FALSE(XmlTextIsTrue("1"));
  EXPECT_FALSE(XmlTextIsTrue(nullptr));
  EXPECT_FALSE(XmlTextIsTrue("tru"));

  EXPECT_EQ(XmlGetColor("#FF10A0BF"), 0xFF10A0BFu);
  EXPECT_EQ(XmlGetColor("#zz"), 0u);
  EXPECT_EQ(XmlGetColor("#"), 0u);
  EXPECT_EQ(XmlGetColor("red"), 0xFF000000u);
  EXPECT_EQ(XmlGetColor(nullptr), 0xFF000000u);
  // With nine characters the first one is skipped whatever it is, and the other eight are read as
  // hex. "red" is too short and has no "#", so it gets the fallback.
  EXPECT_EQ(XmlGetColor("x00FF00FF"), 0x00FF00FFu);  // nine characters

  EXPECT_EQ(XmlGetInt(" 12abc"), 12);
  EXPECT_EQ(XmlGetInt("abc"), 0);
  EXPECT_EQ(XmlGetInt(nullptr), 0);
  EXPECT_EQ(XmlGetUInt("4000000000"), 4000000000u);
  EXPECT_EQ(XmlGetUInt64("18446744073709551615"), 18446744073709551615ull);
  // 258 is reduced modulo 256 to 2, not limited to 255.
  EXPECT_EQ(XmlGetByte("258"), 2);
  EXPECT_FLOAT_EQ(XmlGetFloat("1.25"), 1.25f);
  EXPECT_EQ(XmlGetDouble("x"), 0.0);
  EXPECT_EQ(XmlTextToWide(nullptr), u"");
  EXPECT_EQ(XmlTextToWide("\xC2\xB0"), u"\u00B0");
}

}  // namespace
