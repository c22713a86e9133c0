/*
 * Checks the XML form of a relation tree, both as the file write_xml_tree puts beside its input,
 * named by adding .xml, and as the string xml_element returns for one node. The text is compared
 * byte for byte: tabs follow the depth, lines end in CRLF, and the status of a child comes from
 * the order letters of its parent relation.
 */
#include <gtest/gtest.h>

#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;

TEST(XmlTree, OneRelationIsNineLines) {
  temp_dir dir("one");
  const std::string input = dir.file("t.rs3");
  // Order sn makes the first child Sat and the second Nuc. The root has no parent to give it a
  // role and is written as Nuc.
  auto root = relation("cause", "sn", leaf(1, "It rained & <poured>."), leaf(2, "\"We\" stayed."));
  tessmark::write_xml_tree(input, root.get());
  EXPECT_EQ(read_file(input + ".xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<text>\r\n"
            "\t<rst>\r\n"
            "\t\t<relation name=\"cause\" status=\"Nuc\">\r\n"
            "\t\t\t<edu id=\"1\" status=\"Sat\">It rained & <poured>.</edu>\r\n"
            "\t\t\t<edu id=\"2\" status=\"Nuc\">\"We\" stayed.</edu>\r\n"
            "\t\t</relation>\r\n"
            "\t</rst>\r\n"
            "</text>\r\n");
}

TEST(XmlTree, NestingMultinuclearAndIndentation) {
  auto root =
      relation("elab&x", "ns", relation("list", "nn", leaf(1, "a"), leaf(2, "b")), leaf(3, "c"));
  // Depth 0 starts without a tab and a level down adds one. The inner list is Nuc through the ns
  // of its parent, while its own nn makes both of its children Nuc.
  EXPECT_EQ(tessmark::xml_element(0, root.get()),
            "<relation name=\"elab&x\" status=\"Nuc\">\r\n"
            "\t<relation name=\"list\" status=\"Nuc\">\r\n"
            "\t\t<edu id=\"1\" status=\"Nuc\">a</edu>\r\n"
            "\t\t<edu id=\"2\" status=\"Nuc\">b</edu>\r\n"
            "\t</relation>\r\n"
            "\t<edu id=\"3\" status=\"Sat\">c</edu>\r\n"
            "</relation>\r\n");
  EXPECT_EQ(tessmark::xml_element(1, nullptr), "");
}

TEST(XmlTree, NoTreeGivesAnEmptyFileAndSingleSegmentOneEdu) {
  temp_dir dir("edge");
  const std::string input = dir.file("t.rs3");
  tessmark::write_xml_tree(input, nullptr);
  EXPECT_TRUE(std::filesystem::exists(input + ".xml"));
  EXPECT_EQ(read_file(input + ".xml"), "");
  auto single = leaf(7, "x");
  // This second write goes to the same path and must replace the empty file. A lone segment stands
  // directly under rst, as Nuc.
  tessmark::write_xml_tree(input, single.get());
  EXPECT_EQ(read_file(input + ".xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<text>\r\n\t<rst>\r\n"
            "\t\t<edu id=\"7\" status=\"Nuc\">x</edu>\r\n\t</rst>\r\n</text>\r\n");
}

TEST(XmlTree, UnwritableFolderNamesTheFile) {
  temp_dir dir("fail");
  const std::string input = dir.file("missing/t.rs3");
  try {
    // Even a null tree has to open its output file, so the failure shows up here too.
    tessmark::write_xml_tree(input, nullptr);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(input + ".xml"), std::string::npos);
  }
}

}  // namespace
