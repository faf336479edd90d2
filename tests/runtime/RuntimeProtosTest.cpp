/*
 * Checks the generated runtime file-transfer messages against the protobuf wire format. It covers
 * registration of both types under their package names, which FileSendProtos fields are required,
 * and the tags and bytes the serialiser writes. It also covers how parsing handles negative
 * int32s, out-of-range enums, unknown fields and wrong wire types. fullProtos gives a fully set
 * message that tests clear selectively, and fieldTags walks serialised bytes by itself so tag
 * order is checked without relying on the parser under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frameworks/runtime-src/Classes/runtime/Protos.pb.h"
#include "frameworks/runtime-src/Classes/runtime/RuntimeMessages.h"

using runtime::FileSendComplete;
using runtime::FileSendProtos;

namespace {

// Sets all nine fields, so the message starts IsInitialized and each test removes only the fields
// it probes.
FileSendProtos fullProtos() {
    FileSendProtos m;
    m.set_file_name("res/a.png");
    m.set_package_seq(1);
    m.set_package_sum(3);
    m.set_content_size(4096);
    m.set_compress_type(FileSendProtos::ZIP);
    m.set_modified_time(1700000000);
    m.set_file_type(FileSendProtos::FILE_SCRIPT);
    m.set_file_md5("d41d8cd98f00b204e9800998ecf8427e");
    m.set_uncompress_size(8192);
    return m;
}

// The tag of every field in a serialised message, in the order they appear (single-byte tags).
std::vector<unsigned> fieldTags(const std::string& wire) {
    std::vector<unsigned> tags;
    size_t i = 0;
    // Reads one base-128 varint at i: each byte adds its low seven bits, lowest group first, and a
    // clear high bit ends it; 0xAC 0x02 gives 0x2C + (2 << 7) = 300. Running off the end returns
    // what was gathered.
    auto varint = [&] {
        uint64_t value = 0;
        for (int shift = 0; i < wire.size(); shift += 7) {
            unsigned char b = static_cast<unsigned char>(wire[i++]);
            value |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        return value;
    };
    while (i < wire.size()) {
        unsigned tag = static_cast<unsigned>(varint());
        tags.push_back(tag);
        // The low three bits of a tag are its wire type: 0 is a varint, skipped by decoding it; 2
        // is length-delimited, so its length is read and that many bytes are jumped.
        if ((tag & 7) == 0) {
            varint();
        } else if ((tag & 7) == 2) {
            i += varint();
        } else {
            break;  // no fixed-width fields in these messages
        }
    }
    return tags;
}

}  // namespace

TEST(RuntimeMessages, RegisterOnceWithTypeNames) {
    const std::vector<std::string> both{"runtime.FileSendProtos", "runtime.FileSendComplete"};
    runtime::registerRuntimeMessages();
    EXPECT_EQ(runtime::registeredMessageTypes(), both);
    runtime::registerRuntimeMessages();  // a second call is harmless
    EXPECT_EQ(runtime::registeredMessageTypes(), both);
    EXPECT_EQ(FileSendProtos::default_instance().GetTypeName(), "runtime.FileSendProtos");
    EXPECT_EQ(FileSendComplete::default_instance().GetTypeName(), "runtime.FileSendComplete");
    EXPECT_EQ(FileSendProtos::default_instance().file_name(), "");
    EXPECT_EQ(FileSendComplete::default_instance().result(), FileSendComplete::SUCCESS);
}

TEST(ProtoFileSendProtos, RequiresFieldsOneToFive) {
    EXPECT_TRUE(fullProtos().IsInitialized());

    // Each required field missing on its own, with every optional field present.
    for (int field = 1; field <= 5; ++field) {
        // A fresh full copy each pass means exactly one required field is missing at a time.
        FileSendProtos m = fullProtos();
        switch (field) {
            case 1:
                m.clear_file_name();
                break;
            case 2:
                m.clear_package_seq();
                break;
            case 3:
                m.clear_package_sum();
                break;
            case 4:
                m.clear_content_size();
                break;
            case 5:
                m.clear_compress_type();
                break;
        }
        EXPECT_FALSE(m.IsInitialized()) << "field " << field;
    }

    // Clearing fields six to nine together shows that none of them is required.
    FileSendProtos noOptionals = fullProtos();
    noOptionals.clear_modified_time();
    noOptionals.clear_file_type();
    noOptionals.clear_file_md5();
    noOptionals.clear_uncompress_size();
    EXPECT_TRUE(noOptionals.IsInitialized());
}

TEST(ProtoFileSendProtos, WireFormTagsAndOrder) {
    FileSendProtos m;
    m.set_compress_type(FileSendProtos::ZIP);  // set out of order on purpose
    m.set_file_name("ab");
    m.set_package_seq(2);
    // The partial serialiser is needed because package_sum and content_size are unset. The
    // expected bytes show fields written in field-number order, not set order. Each tag byte is
    // (field << 3) | wire type, so 0x28 is field 5 as a varint.
    std::string wire = m.SerializePartialAsString();
    EXPECT_EQ(wire, std::string("\x0a\x02"
                                "ab"
                                "\x10\x02"
                                "\x28\x01",
                                8));

    // A full message: every field once, tags in ascending field order, and a lossless round trip.
    FileSendProtos all = fullProtos();
    std::string bytes = all.SerializeAsString();
    // Nine tags, one per field: fields 1 and 8 are strings (wire type 2, giving 0x0A and 0x42) and
    // the rest are varints.
    EXPECT_EQ(fieldTags(bytes),
              (std::vector<unsigned>{0x0A, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x42, 0x48}));
    FileSendProtos back;
    ASSERT_TRUE(back.ParseFromString(bytes));
    // Re-serialising the parsed copy to identical bytes shows that nothing was lost or reordered.
    EXPECT_EQ(back.SerializeAsString(), bytes);
    EXPECT_EQ(back.file_md5(), all.file_md5());
    EXPECT_EQ(back.uncompress_size(), 8192u);
    EXPECT_EQ(back.file_type(), FileSendProtos::FILE_SCRIPT);
}

TEST(ProtoFileSendProtos, NegativeInt32TakesElevenBytes) {
    FileSendProtos m;
    // An int32 of -1 is sign-extended to 64 bits before varint encoding, giving nine 0xFF bytes
    // and a final 0x01, plus the tag byte 0x10 for field 2.
    m.set_package_seq(-1);
    std::string wire = m.SerializePartialAsString();
    ASSERT_EQ(wire.size(), 11u);
    EXPECT_EQ(static_cast<unsigned char>(wire[0]), 0x10);
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(static_cast<unsigned char>(wire[i]), 0xFF) << i;
    EXPECT_EQ(static_cast<unsigned char>(wire[10]), 0x01);

    FileSendProtos back;
    ASSERT_TRUE(back.ParsePartialFromString(wire));
    EXPECT_EQ(back.package_seq(), -1);
}

TEST(ProtoFileSendComplete, OutOfRangeEnumIsDroppedAndLeavesFieldAbsent) {
    // file_name "f", result 7 (not a valid value), error_num 0.
    const std::string wire(
        "\x0a\x01"
        "f"
        "\x10\x07"
        "\x18\x00",
        7);
    FileSendComplete m;
    // Under proto2 rules the unrecognised enum number 7 is kept aside as an unknown field, not
    // stored. has_result therefore stays false and the getter returns SUCCESS.
    ASSERT_TRUE(m.ParsePartialFromString(wire));
    EXPECT_FALSE(m.has_result());
    EXPECT_EQ(m.result(), FileSendComplete::SUCCESS);
    EXPECT_FALSE(m.IsInitialized());
    // Because result is required, its absence leaves the message uninitialised, so the checking
    // parse of the same bytes fails.
    EXPECT_FALSE(FileSendComplete().ParseFromString(wire));

    const std::string valid(
        "\x0a\x01"
        "f"
        "\x10\x04"
        "\x18\x05",
        7);
    // Reuses m. ParseFromString clears it first, so nothing from the rejected parse carries over.
    ASSERT_TRUE(m.ParseFromString(valid));
    EXPECT_EQ(m.result(), FileSendComplete::CHECKSUM_ERROR);
    EXPECT_EQ(m.error_num(), 5);
}

TEST(ProtoFileSendComplete, SkipsUnknownFieldsAndWrongWireTypes) {
    // Field 3 first, an unknown field 15 (varint), field 2 sent as a length-delimited value
    // (wrong wire type, skipped), then field 1 and a proper field 2.
    const std::string wire(
        "\x18\x09"
        "\x78\x2a"
        "\x12\x01"
        "z"
        "\x0a\x01"
        "g"
        "\x10\x02",
        12);
    FileSendComplete m;
    // Parsing goes on past skipped entries: field 3 before field 1 is accepted, and field 2 sent
    // length-delimited is treated as unknown. The later varint 2 therefore sets result.
    ASSERT_TRUE(m.ParseFromString(wire));
    EXPECT_EQ(m.file_name(), "g");
    EXPECT_EQ(m.result(), FileSendComplete::UNCOMPRESS_ERROR);
    EXPECT_EQ(m.error_num(), 9);
}

TEST(ProtoFileSendComplete, MergeCopiesPresentFieldsOnly) {
    FileSendComplete target;
    target.set_file_name("keep");
    target.set_error_num(4);
    FileSendComplete source;
    source.set_result(FileSendComplete::RECV_ERROR);
    source.set_error_num(11);
    // Singular fields are overwritten only where the source has them, so file_name stays "keep"
    // and error_num becomes 11. With result now present, every required field is set.
    target.MergeFrom(source);
    EXPECT_EQ(target.file_name(), "keep");
    EXPECT_EQ(target.result(), FileSendComplete::RECV_ERROR);
    EXPECT_EQ(target.error_num(), 11);
    EXPECT_TRUE(target.IsInitialized());
}
