/*
 * Turns a raw record byte into a printable name through one switch over NrbfRecordType. The
 * codec's parser uses it to describe a record it did not expect, so the argument can be any byte
 * value. The results are string literals, which stay valid for the whole run and need no freeing.
 */
#include "framework/managers/helpers/nrbf_enums.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

const char* nrbfRecordTypeName(uint8_t recordType) {
    // The enum has a fixed underlying type, so casting a byte that names no enumerator is well
    // defined. Such a value, 18 for example, matches no case and leaves the switch.
    switch (static_cast<NrbfRecordType>(recordType)) {
        case NrbfRecordType::SerializedStreamHeader:
            return "SerializedStreamHeader";
        case NrbfRecordType::ClassWithId:
            return "ClassWithId";
        case NrbfRecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case NrbfRecordType::ClassWithMembers:
            return "ClassWithMembers";
        case NrbfRecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case NrbfRecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case NrbfRecordType::BinaryObjectString:
            return "BinaryObjectString";
        case NrbfRecordType::BinaryArray:
            return "BinaryArray";
        case NrbfRecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case NrbfRecordType::MemberReference:
            return "MemberReference";
        case NrbfRecordType::ObjectNull:
            return "ObjectNull";
        case NrbfRecordType::MessageEnd:
            return "MessageEnd";
        case NrbfRecordType::BinaryLibrary:
            return "BinaryLibrary";
        case NrbfRecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case NrbfRecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case NrbfRecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case NrbfRecordType::ArraySingleObject:
            return "ArraySingleObject";
        case NrbfRecordType::ArraySingleString:
            return "ArraySingleString";
        case NrbfRecordType::MethodCall:
            return "MethodCall";
        case NrbfRecordType::MethodReturn:
            return "MethodReturn";
    }
    // Standing after the switch and not in a default case, this lets a compiler that checks enum
    // switches report an enumerator that has no name here.
    return "unknown";
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
