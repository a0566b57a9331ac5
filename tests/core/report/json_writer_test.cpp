#include "core/report/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace quarry {
namespace {

std::string escaped(std::string_view text) {
    std::string out;
    JsonWriter::appendEscaped(out, text);
    return out;
}

TEST(JsonWriter, EscapesWhatJsonRequiresAndRepairsBrokenUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"192.168.1.0/24", "\"192.168.1.0/24\""},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("nul\0x\x1f\x7f", 7), "\"nul\\u0000x\\u001f\x7f\""},
        {"Caf\u00E9 \u2014 \U0001F600", "\"Caf\u00E9 \u2014 \U0001F600\""},
        {"bad\xff byte", "\"bad\uFFFD byte\""},
        {"cut \xE2\x80", "\"cut \uFFFD\uFFFD\""},
        {"overlong \xC0\xAF", "\"overlong \uFFFD\uFFFD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \uFFFD\uFFFD\uFFFD\""},
        {"too high \xF4\x90\x80\x80", "\"too high \uFFFD\uFFFD\uFFFD\uFFFD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.in), c.out);
        EXPECT_TRUE(nlohmann::json::accept(c.out)) << c.out;
    }
}

TEST(JsonWriter, WritesIndentedDocumentsThatReadBackExactly) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("empty");
    w.beginArray();
    w.endArray();
    w.key("none");
    w.beginObject();
    w.endObject();
    w.key("numbers");
    w.beginArray();
    for (double d : {3.0, 0.1, 12.96, 1e-300, 1e20, -0.5, std::numeric_limits<double>::max()})
        w.value(d);
    w.value(-42);
    w.endArray();
    w.endObject();
    EXPECT_EQ(out.substr(0, 46), "{\n  \"empty\": [],\n  \"none\": {},\n  \"numbers\": [\n");
    EXPECT_NE(out.find("\n    3.0,\n    0.1,\n    12.96,\n"), std::string::npos) << out;

    auto back = nlohmann::json::parse(out);
    const auto& numbers = back["numbers"];
    EXPECT_EQ(numbers[0].get<double>(), 3.0);
    EXPECT_TRUE(numbers[0].is_number_float());
    EXPECT_EQ(numbers[2].get<double>(), 12.96);
    EXPECT_EQ(numbers[3].get<double>(), 1e-300);
    EXPECT_EQ(numbers[4].get<double>(), 1e20);
    EXPECT_EQ(numbers[6].get<double>(), std::numeric_limits<double>::max());
    EXPECT_EQ(numbers[7].get<int>(), -42);
}

} // namespace
} // namespace quarry
