// The DOM layer against raw libxml2 on the same work: load a generated 20 MB document
// from a file, walk every node, select //*[@*], save it. Run from a Release build.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/xml/Dom.h"

namespace {

// The static initializer writes the file once per process, and both benchmarks read that same
// file. The stream is closed when the lambda returns, so the data is flushed before a caller gets
// the path.
const std::string& inputPath() {
    static const std::string path = [] {
        std::string p = "/tmp/bench_xml_input.xml";
        std::ofstream out(p, std::ios::binary);
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\">\n<body fontsize=\"12pt\">\n";
        for (int i = 0; doc.size() < 20u * 1024 * 1024; ++i) {
            doc += "<p style=\"text\" id=\"" + std::to_string(i) + "\">数式 x = <mblock><munit category=\"roman\" italic=\"1\">x</munit>"
                   "<munit>+</munit><munit category=\"numeric\">" + std::to_string(i % 97) + "</munit></mblock> とする。<char>HalfSpace</char></p>\n";
        }
        doc += "</body>\n</OrvaneDocument>\n";
        out << doc;
        return p;
    }();
    return path;
}

// Counts the descendants of root in document order without recursion; root itself is left out. For
// root(a(b), c) it counts a and b, climbs from b to a, steps to c, climbs to root and returns 3.
size_t walk(const xml::Node& root) {
    size_t count = 0;
    xml::Node n = root.firstChild();
    while (n) {
        ++count;
        if (xml::Node c = n.firstChild()) {
            n = c;
            continue;
        }
        while (n && !n.nextSibling()) {
            n = n.parentNode();
            // Tested before the loop looks for a sibling again, so the walk can't run on into
            // nodes after root.
            if (n == root) return count;
        }
        if (n) n = n.nextSibling();
    }
    return count;
}

void BM_DomLayer(benchmark::State& state) {
    const std::string& in = inputPath();
    for (auto _ : state) {
        // Declared inside the loop so its destruction is timed too, as xmlFreeDoc is on the raw
        // side.
        xml::Document doc;
        // Matches xmlReadFile below, which keeps blank text nodes unless XML_PARSE_NOBLANKS is
        // given.
        doc.setPreserveWhiteSpace(true);
        if (!doc.load(in)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(walk(doc.asNode()));
        benchmark::DoNotOptimize(doc.selectNodes("//*[@*]").length());
        doc.save("/tmp/bench_xml_out_dom.xml");
    }
}

size_t rawWalk(xmlNodePtr root) {
    size_t count = 0;
    xmlNodePtr n = root->children;
    while (n) {
        ++count;
        // Only elements are entered: in libxml2 the child of an entity reference is the entity's
        // declaration, whose parent links don't lead back here.
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == root) return count;
        }
        if (n) n = n->next;
    }
    return count;
}

void BM_RawLibxml2(benchmark::State& state) {
    const std::string& in = inputPath();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(in.c_str(), nullptr, XML_PARSE_NONET);
        if (!doc) state.SkipWithError("load failed");
        // The cast works because xmlDoc begins with the same link fields as xmlNode, and top-level
        // nodes have the document as parent, which ends the walk.
        benchmark::DoNotOptimize(rawWalk(reinterpret_cast<xmlNodePtr>(doc)));
        xmlXPathOrderDocElems(doc); // what a careful libxml2 user does before selecting
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST "//*[@*]", ctx);
        // libxml2 may leave nodesetval null for an empty result.
        benchmark::DoNotOptimize(res->nodesetval ? res->nodesetval->nodeNr : 0);
        // The result and the context point into the document, so they are freed before it.
        xmlXPathFreeObject(res);
        xmlXPathFreeContext(ctx);
        xmlSaveFileEnc("/tmp/bench_xml_out_raw.xml", doc, "UTF-8");
        xmlFreeDoc(doc);
    }
}

}  // namespace

BENCHMARK(BM_RawLibxml2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DomLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
