#include "platform/foundation/Json.h"

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace foundation {

namespace {

// Deeper nesting than this is refused rather than risking the stack on a hostile reply.
constexpr int kMaxDepth = 512;

bool tooDeep(const rapidjson::Value& v, int depth) {
    if (depth > kMaxDepth) return true;
    if (v.IsArray()) {
        for (const auto& item : v.GetArray()) {
            if (item.IsArray() || item.IsObject()) {
                if (tooDeep(item, depth + 1)) return true;
            }
        }
    } else if (v.IsObject()) {
        for (const auto& m : v.GetObject()) {
            if (m.value.IsArray() || m.value.IsObject()) {
                if (tooDeep(m.value, depth + 1)) return true;
            }
        }
    }
    return false;
}

Value fromRapid(const rapidjson::Value& v) {
    switch (v.GetType()) {
        case rapidjson::kNullType:
            return Value();
        case rapidjson::kFalseType:
            return Value(false);
        case rapidjson::kTrueType:
            return Value(true);
        case rapidjson::kStringType:
            return Value(std::string(v.GetString(), v.GetStringLength()));
        case rapidjson::kNumberType:
            if (v.IsInt64()) return Value(static_cast<long long>(v.GetInt64()));
            if (v.IsUint64()) return Value(static_cast<unsigned long long>(v.GetUint64()));
            return Value(v.GetDouble());
        case rapidjson::kArrayType: {
            ValueList list;
            list.reserve(v.Size());
            for (const auto& item : v.GetArray()) list.push_back(fromRapid(item));
            return Value(std::move(list));
        }
        case rapidjson::kObjectType: {
            ValueDict dict;
            for (const auto& m : v.GetObject()) {
                dict[std::string(m.name.GetString(), m.name.GetStringLength())] = fromRapid(m.value);
            }
            return Value(std::move(dict));
        }
    }
    return Value();
}

template <typename Writer>
void emit(Writer& w, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Absent:
            w.Null();
            break;
        case Value::Kind::String:
            w.String(v.string().c_str(), static_cast<rapidjson::SizeType>(v.string().size()));
            break;
        case Value::Kind::Int:
            w.Int64(v.integerValue());
            break;
        case Value::Kind::UInt:
            w.Uint64(static_cast<uint64_t>(v.integerValue()));
            break;
        case Value::Kind::Double:
        case Value::Kind::Float:
            // JSON has no NaN or infinity; the writer would leave a hole in the text.
            if (std::isfinite(v.doubleValue())) {
                w.Double(v.doubleValue());
            } else {
                w.Null();
            }
            break;
        case Value::Kind::Bool:
            w.Bool(v.boolValue());
            break;
        case Value::Kind::List:
            w.StartArray();
            for (const auto& item : v.list()) emit(w, item);
            w.EndArray();
            break;
        case Value::Kind::Dict:
            w.StartObject();
            for (const auto& [k, item] : v.dict()) {
                w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
                emit(w, item);
            }
            w.EndObject();
            break;
        case Value::Kind::Object: {
            std::string d = v.description();
            w.String(d.c_str(), static_cast<rapidjson::SizeType>(d.size()));
            break;
        }
    }
}

}  // namespace

JsonResult Json::parse(std::string_view text) {
    rapidjson::Document doc;
    // Iterative parsing keeps deep nesting off the stack; text that is not UTF-8 is refused.
    doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag |
              rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    JsonResult result;
    if (doc.HasParseError()) {
        result.error = std::string("JSON text is not valid (") +
                       rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                       std::to_string(doc.GetErrorOffset()) + ")";
        return result;
    }
    if (tooDeep(doc, 1)) {
        result.error = "JSON text is not valid (nested deeper than " + std::to_string(kMaxDepth) + " levels)";
        return result;
    }
    result.value = fromRapid(doc);
    return result;
}

std::string Json::write(const Value& value, bool pretty) {
    rapidjson::StringBuffer buf;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
        emit(w, value);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        emit(w, value);
    }
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace foundation
