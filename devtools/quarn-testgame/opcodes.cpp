/*
 * Supplies, for a requested byte-code family, the list of handlers with their opcode bytes and
 * operand signatures. Four families are written out in full as constant tables; the other four are
 * described as differences, which build() lays over a copy of the version-5 or version-6 table.
 * opcodeTable() is the way in: its first call builds the tables of the eight families, and later
 * calls hand out references to the same vectors. The order of the layers matters, since a later
 * change takes its bytes away from whichever handler held them before.
 */
#include "opcodes.h"

#include <string>

namespace testgame {

namespace {

// Version 5: every handler with all its opcode bytes.
const std::vector<OpcodeDef> kV5 = {
    {"stopObjectCode", "", {0x00, 0xA0}},                                     // end the script
    {"putActor", "BWW", {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}},    // actor, x, y
    {"startMusic", "B", {0x02, 0x82}},                                        // sound
    {"getActorRoom", "rB", {0x03, 0x83}},                                     // res, actor
    {"isGreaterEqual", "vWj", {0x04, 0x84}},                                  // var, val, jump
    {"drawObject", "W*", {0x05, 0x85}},                                       // object, sub-opcodes
    {"getActorElevation", "rB", {0x06, 0x86}},                                // res, actor
    {"setState", "WB", {0x07, 0x47, 0x87, 0xC7}},                             // object, state
    {"isNotEqual", "vWj", {0x08, 0x88}},                                      // var, val, jump
    {"faceActor", "BW", {0x09, 0x49, 0x89, 0xC9}},                            // actor, object
    {"startScript", "Bl", {0x0A, 0x2A, 0x4A, 0x6A, 0x8A, 0xAA, 0xCA, 0xEA}},  // script, list (0x20, 0x40 flags)
    {"getVerbEntrypoint", "rWW", {0x0B, 0x4B, 0x8B, 0xCB}},                   // res, object, entry
    {"resourceRoutines", "*", {0x0C, 0x8C}},                                  // sub-opcode and operands
    {"walkActorToActor", "BBb", {0x0D, 0x4D, 0x8D, 0xCD}},                    // actor, target, distance
    {"putActorAtObject", "BW", {0x0E, 0x4E, 0x8E, 0xCE}},                     // actor, object
    {"getObjectState", "rW", {0x0F, 0x8F}},                                   // res, object
    {"getObjectOwner", "rW", {0x10, 0x90}},                                   // res, object
    {"animateActor", "BB", {0x11, 0x51, 0x91, 0xD1}},                         // actor, animation
    {"panCameraTo", "W", {0x12, 0x92}},                                       // x
    {"actorOps", "B*", {0x13, 0x53, 0x93, 0xD3}},                             // actor, sub-opcodes
    {"print", "B*", {0x14, 0x94}},                                            // actor, text sub-opcodes
    {"actorFromPos", "rWW", {0x15, 0x55, 0x95, 0xD5}},                        // res, x, y
    {"getRandomNr", "rB", {0x16, 0x96}},                                      // res, max
    {"and", "rW", {0x17, 0x97}},                                              // res, val
    {"jumpRelative", "j", {0x18}},                                            // offset
    {"doSentence", "BWW", {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}},  // verb, object A, object B
    {"move", "rW", {0x1A, 0x9A}},                                             // res, val
    {"multiply", "rW", {0x1B, 0x9B}},                                         // res, val
    {"startSound", "B", {0x1C, 0x9C}},                                        // sound
    {"ifClassOfIs", "Wlj", {0x1D, 0x9D}},                                     // object, class list, jump
    {"walkActorTo", "BWW", {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}}, // actor, x, y
    {"isActorInBox", "BBj", {0x1F, 0x5F, 0x9F, 0xDF}},                        // actor, box, jump
    {"stopMusic", "", {0x20}},                                                //
    {"getAnimCounter", "rB", {0x22, 0xA2}},                                   // res, actor
    {"getActorY", "rW", {0x23, 0xA3}},                                        // res, object
    {"loadRoomWithEgo", "WBww", {0x24, 0x64, 0xA4, 0xE4}},                    // object, room, x, y
    {"pickupObject", "WB", {0x25, 0x65, 0xA5, 0xE5}},                         // object, room
    {"setVarRange", "*", {0x26, 0xA6}},                                       // res, count, values
    {"stringOps", "*", {0x27}},                                               // sub-opcode and operands
    {"equalZero", "vj", {0x28}},                                              // var, jump
    {"setOwnerOf", "WB", {0x29, 0x69, 0xA9, 0xE9}},                           // object, owner
    {"delayVariable", "v", {0x2B}},                                           // variable
    {"cursorCommand", "*", {0x2C}},                                           // sub-opcode and operands
    {"putActorInRoom", "BB", {0x2D, 0x6D, 0xAD, 0xED}},                       // actor, room
    {"delay", "bbb", {0x2E}},                                                 // 24-bit delay, low byte first
    {"matrixOps", "*", {0x30, 0xB0}},                                         // sub-opcode and operands
    {"getInventoryCount", "rB", {0x31, 0xB1}},                                // res, owner
    {"setCameraAt", "W", {0x32, 0xB2}},                                       // x
    {"roomOps", "*", {0x33, 0x73, 0xB3, 0xF3}},                               // sub-opcode and operands
    {"getDist", "rWW", {0x34, 0x74, 0xB4, 0xF4}},                             // res, object A, object B
    {"findObject", "rBB", {0x35, 0x75, 0xB5, 0xF5}},                          // res, x, y
    {"walkActorToObject", "BW", {0x36, 0x76, 0xB6, 0xF6}},                    // actor, object
    {"startObject", "WBl", {0x37, 0x77, 0xB7, 0xF7}},                         // object, entry, list
    {"isLessEqual", "vWj", {0x38, 0xB8}},                                     // var, val, jump
    {"subtract", "rW", {0x3A, 0xBA}},                                         // res, val
    {"getActorScale", "rB", {0x3B, 0xBB}},                                    // res, actor
    {"stopSound", "B", {0x3C, 0xBC}},                                         // sound
    {"findInventory", "rBB", {0x3D, 0x7D, 0xBD, 0xFD}},                       // res, owner, index
    {"drawBox", "WW*", {0x3F, 0x7F, 0xBF, 0xFF}},                             // x, y, sub byte, x2, y2, colour
    {"cutscene", "l", {0x40}},                                                // list
    {"chainScript", "Bl", {0x42, 0xC2}},                                      // script, list
    {"getActorX", "rW", {0x43, 0xC3}},                                        // res, object
    {"isLess", "vWj", {0x44, 0xC4}},                                          // var, val, jump
    {"increment", "r", {0x46}},                                               // res
    {"isEqual", "vWj", {0x48, 0xC8}},                                         // var, val, jump
    {"soundKludge", "l", {0x4C}},                                             // list
    {"actorFollowCamera", "B", {0x52, 0xD2}},                                 // actor
    {"setObjectName", "Ws", {0x54, 0xD4}},                                    // object, name
    {"getActorMoving", "rB", {0x56, 0xD6}},                                   // res, actor
    {"or", "rW", {0x57, 0xD7}},                                               // res, val
    {"beginOverride", "b", {0x58}},                                           // 1 begin, 0 end
    {"add", "rW", {0x5A, 0xDA}},                                              // res, val
    {"divide", "rW", {0x5B, 0xDB}},                                           // res, val
    {"setClass", "Wl", {0x5D, 0xDD}},                                         // object, class list
    {"freezeScripts", "B", {0x60, 0xE0}},                                     // flag
    {"stopScript", "B", {0x62, 0xE2}},                                        // script
    {"getActorFacing", "rB", {0x63, 0xE3}},                                   // res, actor
    {"getClosestObjActor", "rW", {0x66, 0xE6}},                               // res, object
    {"getStringWidth", "rB", {0x67, 0xE7}},                                   // res, string
    {"isScriptRunning", "rB", {0x68, 0xE8}},                                  // res, script
    {"debug", "W", {0x6B, 0xEB}},                                             // value
    {"getActorWidth", "rB", {0x6C, 0xEC}},                                    // res, actor
    {"stopObjectScript", "W", {0x6E, 0xEE}},                                  // object
    {"lights", "Bbb", {0x70, 0xF0}},                                          // level, height, mode
    {"getActorCostume", "rB", {0x71, 0xF1}},                                  // res, actor
    {"loadRoom", "B", {0x72, 0xF2}},                                          // room
    {"isGreater", "vWj", {0x78, 0xF8}},                                       // var, val, jump
    {"verbOps", "B*", {0x7A, 0xFA}},                                          // verb, sub-opcodes
    {"getActorWalkBox", "rB", {0x7B, 0xFB}},                                  // res, actor
    {"isSoundRunning", "rB", {0x7C, 0xFC}},                                   // res, sound
    {"breakHere", "", {0x80}},                                                // yield
    {"systemOps", "b", {0x98}},                                               // sub-opcode
    {"dummy", "", {0xA7}},                                                    //
    {"notEqualZero", "vj", {0xA8}},                                           // var, jump
    {"saveRestoreVerbs", "*", {0xAB}},                                        // sub byte, first, last, save id
    {"expression", "*", {0xAC}},                                              // res, sub-opcode list
    {"wait", "*", {0xAE}},                                                    // sub-opcode and operands
    {"endCutscene", "", {0xC0}},                                              //
    {"decrement", "r", {0xC6}},                                               // res
    {"pseudoRoom", "*", {0xCC}},                                              // room byte, bytes until 0
    {"printEgo", "*", {0xD8}},                                                // text sub-opcodes
};

// Version 4 replaces and clears a few version-5 entries.
const std::vector<OpcodeDef> kV4Changes = {
    {"ifState", "WBj", {0x0F, 0x4F, 0x8F, 0xCF}},                           // object, state, jump
    {"ifNotState", "WBj", {0x2F, 0x6F, 0xAF, 0xEF}},                        // object, state, jump
    {"saveLoadGame", "*", {0x22, 0xA2}},                                    // result, slot and mode
    {"drawObject", "W*", {0x05, 0x25, 0x45, 0x65, 0x85, 0xA5, 0xC5, 0xE5}}, // object, sub-opcodes
    {"pickupObject", "W", {0x50, 0xD0}},                                    // object
    {"oldRoomEffect", "*", {0x5C, 0xDC}},                                   // sub byte, then W when 3
    {"saveLoadVars", "*", {0xA7}},                                          // sub-opcodes
};
// 0x3B and 0xBB are the two bytes of getActorScale and 0x4C is the one of soundKludge, so clearing
// them removes both handlers from the version-4 table. Version 3 gives the same three bytes to
// waitForActor and waitForSentence, which works because its changes are applied after this list. A
// byte belongs here when version 4 has no handler for it; a byte that passes to another handler
// needs just that handler's row in kV4Changes.
const std::vector<uint8_t> kV4Cleared = {0x3B, 0x4C, 0xBB};

// Version 3 takes the version-4 table and replaces three more.
const std::vector<OpcodeDef> kV3Changes = {
    {"setBoxFlags", "Bb", {0x30, 0xB0}}, // box, flags
    {"waitForActor", "B", {0x3B, 0xBB}}, // actor
    {"waitForSentence", "", {0x4C}},     //
};

// Versions 1 and 2: one-byte variables; every byte has a handler.
const std::vector<OpcodeDef> kV2 = {
    {"stopObjectCode", "", {0x00, 0xA0}},
    {"putActor", "BBB", {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}}, // actor, x, y
    {"startMusic", "B", {0x02, 0x82}},
    {"getActorRoom", "rB", {0x03, 0x83}},
    {"isGreaterEqual", "vWj", {0x04, 0x84}},
    {"drawObject", "WBB", {0x05, 0x25, 0x45, 0x65, 0x85, 0xA5, 0xC5, 0xE5}}, // object, x, y
    {"getActorElevation", "rB", {0x06, 0x86}},
    {"setStateIntrinsicOn", "W", {0x07, 0x87}},
    {"isNotEqual", "vWj", {0x08, 0x88}},
    {"faceActor", "BW", {0x09, 0x49, 0x89, 0xC9}},
    {"assignVarWordIndirect", "RW", {0x0A, 0x8A}},
    {"setObjPreposition", "Wb", {0x0B, 0x4B, 0x8B, 0xCB}},
    {"resourceRoutines", "B*", {0x0C, 0x8C}}, // number, sub byte
    {"walkActorToActor", "BBb", {0x0D, 0x4D, 0x8D, 0xCD}},
    {"putActorAtObject", "BW", {0x0E, 0x4E, 0x8E, 0xCE}},
    {"ifStateIntrinsicOn", "Wj", {0x0F, 0x8F}},
    {"getObjectOwner", "rW", {0x10, 0x90}},
    {"animateActor", "BB", {0x11, 0x51, 0x91, 0xD1}},
    {"panCameraTo", "B", {0x12, 0x92}},
    {"actorOps", "BB*", {0x13, 0x53, 0x93, 0xD3}}, // actor, argument, sub byte
    {"print", "Bm", {0x14, 0x94}},                 // actor, message
    {"actorFromPos", "rBB", {0x15, 0x55, 0x95, 0xD5}},
    {"getRandomNr", "rB", {0x16, 0x96}},
    {"setStateTouchable", "W", {0x17, 0x97}},
    {"jumpRelative", "j", {0x18}},
    {"doSentence", "B*", {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}},
    {"move", "rW", {0x1A, 0x9A}},
    {"setBitVar", "wBB", {0x1B, 0x5B, 0x9B, 0xDB}}, // base, offset, value
    {"startSound", "B", {0x1C, 0x9C}},
    {"ifClassOfIs", "WBj", {0x1D, 0x5D, 0x9D, 0xDD}},
    {"walkActorTo", "BBB", {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}},
    {"ifStateTouchable", "Wj", {0x1F, 0x9F}},
    {"stopMusic", "", {0x20}},
    {"saveLoadGame", "*", {0x22, 0xA2}},
    {"getActorY", "rB", {0x23, 0xA3}},
    {"loadRoomWithEgo", "WBbb", {0x24, 0x64, 0xA4, 0xE4}},
    {"setVarRange", "*", {0x26, 0xA6}},
    {"setStateLocked", "W", {0x27, 0xA7}},
    {"equalZero", "vj", {0x28}},
    {"setOwnerOf", "WB", {0x29, 0x69, 0xA9, 0xE9}},
    {"addIndirect", "RW", {0x2A, 0xAA}},
    {"delayVariable", "v", {0x2B}},
    {"assignVarByte", "rb", {0x2C}},
    {"putActorInRoom", "BB", {0x2D, 0x6D, 0xAD, 0xED}},
    {"delay", "bbb", {0x2E}},
    {"ifStateLocked", "Wj", {0x2F, 0xAF}},
    {"setBoxFlags", "Bb", {0x30, 0xB0}},
    {"getBitVar", "rwB", {0x31, 0xB1}},
    {"setCameraAt", "B", {0x32, 0xB2}},
    {"roomOps", "BB*", {0x33, 0x73, 0xB3, 0xF3}},
    {"getDist", "rWW", {0x34, 0x74, 0xB4, 0xF4}},
    {"findObject", "rBB", {0x35, 0x75, 0xB5, 0xF5}},
    {"walkActorToObject", "BW", {0x36, 0x76, 0xB6, 0xF6}},
    {"setStatePickupable", "W", {0x37, 0xB7}},
    {"isLessEqual", "vWj", {0x38, 0xB8}},
    {"subtract", "rW", {0x3A, 0xBA}},
    {"waitForActor", "B", {0x3B, 0xBB}},
    {"stopSound", "B", {0x3C, 0xBC}},
    {"setActorElevation", "BB", {0x3D, 0x7D, 0xBD, 0xFD}},
    {"ifStatePickupable", "Wj", {0x3F, 0xBF}},
    {"cutscene", "", {0x40}},
    {"startScript", "B", {0x42, 0xC2}},
    {"getActorX", "rB", {0x43, 0xC3}},
    {"isLess", "vWj", {0x44, 0xC4}},
    {"increment", "r", {0x46}},
    {"setStateIntrinsicOff", "W", {0x47, 0xC7}},
    {"isEqual", "vWj", {0x48, 0xC8}},
    {"chainScript", "B", {0x4A, 0xCA}},
    {"waitForSentence", "", {0x4C}},
    {"ifStateIntrinsicOff", "Wj", {0x4F, 0xCF}},
    {"pickupObject", "W", {0x50, 0xD0}},
    {"actorFollowCamera", "B", {0x52, 0xD2}},
    {"setObjectName", "Ws", {0x54, 0xD4}},
    {"getActorMoving", "rB", {0x56, 0xD6}},
    {"setStateUntouchable", "W", {0x57, 0xD7}},
    {"beginOverride", "bw", {0x58}},
    {"add", "rW", {0x5A, 0xDA}},
    {"dummy", "", {0x5C, 0x6B, 0x6E, 0xDC, 0xEB, 0xEE}},
    {"ifStateUntouchable", "Wj", {0x5F, 0xDF}},
    {"cursorCommand", "W", {0x60, 0xE0}},
    {"stopScript", "B", {0x62, 0xE2}},
    {"getActorFacing", "rB", {0x63, 0xE3}},
    {"getClosestObjActor", "rW", {0x66, 0xE6}},
    {"setStateUnlocked", "W", {0x67, 0xE7}},
    {"isScriptRunning", "rB", {0x68, 0xE8}},
    {"subIndirect", "RW", {0x6A, 0xEA}},
    {"getObjPreposition", "rW", {0x6C, 0xEC}},
    {"ifStateUnlocked", "Wj", {0x6F, 0xEF}},
    {"lights", "Bbb", {0x70, 0xF0}},
    {"getActorCostume", "rB", {0x71, 0xF1}},
    {"loadRoom", "B", {0x72, 0xF2}},
    {"setStateUnpickupable", "W", {0x77, 0xF7}},
    {"isGreater", "vWj", {0x78, 0xF8}},
    {"verbOps", "*", {0x7A, 0xFA}},
    {"getActorWalkBox", "rB", {0x7B, 0xFB}},
    {"isSoundRunning", "rB", {0x7C, 0xFC}},
    {"ifStateUnpickupable", "Wj", {0x7F, 0xFF}},
    {"breakHere", "", {0x80}},
    {"restart", "", {0x98}},
    {"notEqualZero", "vj", {0xA8}},
    {"switchCostumeSet", "*", {0xAB}},
    {"drawSentence", "", {0xAC}},
    {"waitForMessage", "", {0xAE}},
    {"endCutscene", "", {0xC0}},
    {"decrement", "r", {0xC6}},
    {"pseudoRoom", "*", {0xCC}},
    {"printEgo", "m", {0xD8}},
};

// Version 0: one-byte operands, objects of a number and a type. Of the two room loads, "loadRoom"
// enters the room and "loadRoomResource" only loads it; "print" takes its actor from a variable
// only through 0x94.
const std::vector<OpcodeDef> kV0 = {
    {"stopObjectCode", "", {0x00, 0xA0}},
    {"putActor", "BBB", {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}},
    {"startMusic", "B", {0x02}},
    {"doSentence", "bTT", {0x03, 0x43, 0x83, 0xC3}}, // verb, object A, object B
    {"isGreaterEqual", "vWj", {0x04, 0x84}},
    {"stopCurrentScript", "", {0x05, 0x09, 0x0A, 0x19, 0x23, 0x2C, 0x35, 0x39, 0x3B, 0x45, 0x49, 0x59,
                               0x63, 0x65, 0x6A, 0x6C, 0x79, 0x7A, 0x7B, 0x80, 0x82, 0x85, 0x89, 0x8A,
                               0x8D, 0x96, 0x99, 0xA3, 0xA6, 0xAA, 0xAC, 0xB5, 0xB9, 0xBB, 0xC5, 0xC9,
                               0xD8, 0xD9, 0xE3, 0xE6, 0xEA, 0xEC, 0xF5, 0xF9, 0xFA, 0xFB}},
    {"getDist", "rWW", {0x06, 0x34, 0x74, 0xB4, 0xF4}},
    {"getActorRoom", "rB", {0x07, 0x87}},
    {"isNotEqual", "vWj", {0x08, 0x88}},
    {"setActorBitVar", "BBB", {0x0B, 0x2B, 0x4B, 0x6B, 0x8B, 0xAB, 0xCB, 0xEB}}, // actor, mask, set
    {"loadSound", "B", {0x0C, 0x8C}},
    {"printEgo", "m", {0x0D, 0x75}},
    {"putActorAtObject", "BT", {0x0E, 0x4E, 0x8E, 0xCE}},
    {"setStateTouchable", "A", {0x0F, 0x4F}},
    {"breakHere", "", {0x10}},
    {"animateActor", "BBb", {0x11, 0x51, 0x91, 0xD1}}, // actor, animation, repeat
    {"panCameraTo", "B", {0x12, 0x92}},
    {"lockCostume", "b", {0x13}},
    {"print", "Bm", {0x14, 0x94, 0x2E, 0xAE}},
    {"walkActorToActor", "BBb", {0x15, 0x55}},
    {"getRandomNr", "rB", {0x16}},
    {"setStateIntrinsicOff", "A", {0x17, 0x57}},
    {"jumpRelative", "j", {0x18}},
    {"move", "rW", {0x1A, 0x9A}},
    {"getActorBitVar", "rBB", {0x1B, 0x5B, 0x9B, 0xDB}},
    {"startSound", "B", {0x1C, 0x5C, 0x9C, 0xDC}},
    {"setBitVar", "BBB", {0x1D, 0x3D, 0x5D, 0x7D, 0x9D, 0xBD, 0xDD, 0xFD}}, // byte, bit, set
    {"walkActorTo", "BBB", {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}},
    {"ifStateUnlocked", "Aj", {0x1F, 0x5F}},
    {"stopMusic", "", {0x20}},
    {"saveLoadGame", "*", {0x22, 0xA2}},
    {"ifNotEqualActiveObject2", "bj", {0x24, 0xA4}},
    {"loadRoom", "B", {0x25, 0xA5}},
    {"getClosestActor", "rB", {0x26, 0x66}},
    {"getActorY", "rB", {0x27, 0xA7}},
    {"equalZero", "vj", {0x28}},
    {"setOwnerOf", "BB", {0x29, 0x69, 0xA9, 0xE9}},
    {"delay", "bbb", {0x2A}},
    {"putActorInRoom", "BB", {0x2D, 0x6D, 0xAD, 0xED}},
    {"ifStateIntrinsicOff", "Aj", {0x2F, 0x6F}},
    {"loadCostume", "B", {0x30, 0xB0}},
    {"getBitVar", "rBB", {0x31, 0x71, 0xB1, 0xF1}},
    {"setCameraAt", "B", {0x32, 0xB2}},
    {"lockScript", "b", {0x33}},
    {"walkActorToObject", "BT", {0x36, 0x76, 0xB6, 0xF6}},
    {"setStateUnlocked", "A", {0x37, 0x77}},
    {"isLessEqual", "vWj", {0x38, 0xB8}},
    {"subtract", "rW", {0x3A, 0xBA}},
    {"stopSound", "B", {0x3C, 0xBC}},
    {"ifStateTouchable", "Aj", {0x3F, 0xFF}},
    {"cutscene", "", {0x40}},
    {"startScript", "B", {0x42, 0xC2}},
    {"isLess", "vWj", {0x44, 0xC4}},
    {"increment", "r", {0x46}},
    {"getActorX", "rB", {0x47, 0xC7}},
    {"isEqual", "vWj", {0x48, 0xC8}},
    {"loadRoomResource", "B", {0x4A, 0xCA}},
    {"loadScript", "B", {0x4C, 0xCC}},
    {"lockRoom", "b", {0x4D}},
    {"nop", "", {0x50, 0x72, 0x86, 0xD0, 0xF2}},
    {"actorFollowCamera", "B", {0x52, 0xD2}},
    {"lockSound", "b", {0x53}},
    {"setObjectName", "Ts", {0x54, 0xD4}},
    {"getActorMoving", "rB", {0x56, 0xD6}},
    {"beginOverride", "bj", {0x58}},
    {"add", "rW", {0x5A, 0xDA}},
    {"setMode", "b", {0x60, 0xE0}},
    {"stopScript", "B", {0x62, 0xE2}},
    {"ifEqualActiveObject2", "bj", {0x64, 0xE4}},
    {"getActorFacing", "rB", {0x67, 0xE7}},
    {"isScriptRunning", "rB", {0x68, 0xE8}},
    {"screenPrepare", "", {0x6E}},
    {"lights", "B", {0x70, 0xF0}},
    {"getObjectOwner", "rB", {0x73, 0xF3}},
    {"ifStateUntouchable", "Aj", {0x7F, 0xBF}},
    {"isGreater", "vWj", {0x78, 0xF8}},
    {"isSoundRunning", "rB", {0x7C, 0xFC}},
    {"setStateUntouchable", "A", {0x8F, 0xCF}},
    {"pickupObject", "b", {0x90}},
    {"unlockCostume", "b", {0x93}},
    {"actorFromPos", "rBB", {0x95, 0xD5}},
    {"setStateIntrinsicOn", "A", {0x97, 0xD7}},
    {"restart", "", {0x98}},
    {"ifStateLocked", "Aj", {0x9F, 0xDF}},
    {"notEqualZero", "vj", {0xA8}},
    {"ifStateIntrinsicOn", "Aj", {0xAF, 0xEF}},
    {"unlockScript", "b", {0xB3}},
    {"setStateLocked", "A", {0xB7, 0xF7}},
    {"endCutscene", "", {0xC0}},
    {"decrement", "r", {0xC6}},
    {"unlockRoom", "b", {0xCD}},
    {"unlockSound", "b", {0xD3}},
    {"loadRoomWithEgo", "bb", {0xE5}},
    {"dummy", "", {0xEE}},
};

// Version 6 (stack machine): the immediate operands only; the rest comes from the stack.
const std::vector<OpcodeDef> kV6 = {
    {"pushByte", "b", {0x00}},
    {"pushWord", "w", {0x01}},
    {"pushByteVar", "b", {0x02}},
    {"pushWordVar", "w", {0x03}},
    {"byteArrayRead", "b", {0x06}},
    {"wordArrayRead", "w", {0x07}},
    {"byteArrayIndexedRead", "b", {0x0A}},
    {"wordArrayIndexedRead", "w", {0x0B}},
    {"dup", "", {0x0C}},
    {"not", "", {0x0D}},
    {"eq", "", {0x0E}},
    {"neq", "", {0x0F}},
    {"gt", "", {0x10}},
    {"lt", "", {0x11}},
    {"le", "", {0x12}},
    {"ge", "", {0x13}},
    {"add", "", {0x14}},
    {"sub", "", {0x15}},
    {"mul", "", {0x16}},
    {"div", "", {0x17}},
    {"land", "", {0x18}},
    {"lor", "", {0x19}},
    {"pop", "", {0x1A, 0xA7}},
    {"writeByteVar", "b", {0x42}},
    {"writeWordVar", "w", {0x43}},
    {"byteArrayWrite", "b", {0x46}},
    {"wordArrayWrite", "w", {0x47}},
    {"byteArrayIndexedWrite", "b", {0x4A}},
    {"wordArrayIndexedWrite", "w", {0x4B}},
    {"byteVarInc", "b", {0x4E}},
    {"wordVarInc", "w", {0x4F}},
    {"byteArrayInc", "b", {0x52}},
    {"wordArrayInc", "w", {0x53}},
    {"byteVarDec", "b", {0x56}},
    {"wordVarDec", "w", {0x57}},
    {"byteArrayDec", "b", {0x5A}},
    {"wordArrayDec", "w", {0x5B}},
    {"if", "j", {0x5C}},
    {"ifNot", "j", {0x5D}},
    {"startScript", "", {0x5E}},
    {"startScriptQuick", "", {0x5F}},
    {"startObject", "", {0x60}},
    {"drawObject", "", {0x61}},
    {"drawObjectAt", "", {0x62}},
    {"drawBlastObject", "", {0x63}},
    {"setBlastObjectWindow", "", {0x64}},
    {"stopObjectCode", "", {0x65, 0x66}},
    {"endCutscene", "", {0x67}},
    {"cutscene", "", {0x68}},
    {"stopMusic", "", {0x69}},
    {"freezeUnfreeze", "", {0x6A}},
    {"cursorCommand", "*", {0x6B}},
    {"breakHere", "", {0x6C}},
    {"ifClassOfIs", "", {0x6D}},
    {"setClass", "", {0x6E}},
    {"getState", "", {0x6F}},
    {"setState", "", {0x70}},
    {"setOwner", "", {0x71}},
    {"getOwner", "", {0x72}},
    {"jump", "j", {0x73}},
    {"startSound", "", {0x74}},
    {"stopSound", "", {0x75}},
    {"startMusic", "", {0x76}},
    {"stopObjectScript", "", {0x77}},
    {"panCameraTo", "", {0x78}},
    {"actorFollowCamera", "", {0x79}},
    {"setCameraAt", "", {0x7A}},
    {"loadRoom", "", {0x7B}},
    {"stopScript", "", {0x7C}},
    {"walkActorToObj", "", {0x7D}},
    {"walkActorTo", "", {0x7E}},
    {"putActorAtXY", "", {0x7F}},
    {"putActorAtObject", "", {0x80}},
    {"faceActor", "", {0x81}},
    {"animateActor", "", {0x82}},
    {"doSentence", "", {0x83}},
    {"pickupObject", "", {0x84}},
    {"loadRoomWithEgo", "", {0x85}},
    {"getRandomNumber", "", {0x87}},
    {"getRandomNumberRange", "", {0x88}},
    {"getActorMoving", "", {0x8A}},
    {"isScriptRunning", "", {0x8B}},
    {"getActorRoom", "", {0x8C}},
    {"getObjectX", "", {0x8D}},
    {"getObjectY", "", {0x8E}},
    {"getObjectOldDir", "", {0x8F}},
    {"getActorWalkBox", "", {0x90}},
    {"getActorCostume", "", {0x91}},
    {"findInventory", "", {0x92}},
    {"getInventoryCount", "", {0x93}},
    {"getVerbFromXY", "", {0x94}},
    {"beginOverride", "", {0x95}},
    {"endOverride", "", {0x96}},
    {"setObjectName", "s", {0x97}},
    {"isSoundRunning", "", {0x98}},
    {"setBoxFlags", "", {0x99}},
    {"createBoxMatrix", "", {0x9A}},
    {"resourceRoutines", "*", {0x9B}},
    {"roomOps", "*", {0x9C}},
    {"actorOps", "*", {0x9D}},
    {"verbOps", "*", {0x9E}},
    {"getActorFromXY", "", {0x9F}},
    {"findObject", "", {0xA0}},
    {"pseudoRoom", "", {0xA1}},
    {"getActorElevation", "", {0xA2}},
    {"getVerbEntrypoint", "", {0xA3}},
    {"arrayOps", "*", {0xA4}},
    {"saveRestoreVerbs", "*", {0xA5}},
    {"drawBox", "", {0xA6}},
    {"getActorWidth", "", {0xA8}},
    {"wait", "*", {0xA9}},
    {"getActorScaleX", "", {0xAA}},
    {"getActorAnimCounter", "", {0xAB}},
    {"soundKludge", "", {0xAC}},
    {"isAnyOf", "", {0xAD}},
    {"systemOps", "b", {0xAE}},
    {"isActorInBox", "", {0xAF}},
    {"delay", "", {0xB0}},
    {"delaySeconds", "", {0xB1}},
    {"delayMinutes", "", {0xB2}},
    {"stopSentence", "", {0xB3}},
    {"printLine", "*", {0xB4}},
    {"printText", "*", {0xB5}},
    {"printDebug", "*", {0xB6}},
    {"printSystem", "*", {0xB7}},
    {"printActor", "*", {0xB8}},
    {"printEgo", "*", {0xB9}},
    {"talkActor", "s", {0xBA}},
    {"talkEgo", "s", {0xBB}},
    {"dimArray", "*", {0xBC}},
    {"dummy", "", {0xBD}},
    {"startObjectQuick", "", {0xBE}},
    {"startScriptQuick2", "", {0xBF}},
    {"dim2dimArray", "*", {0xC0}},
    {"abs", "", {0xC4}},
    {"distObjectObject", "", {0xC5}},
    {"distObjectPt", "", {0xC6}},
    {"distPtPt", "", {0xC7}},
    {"kernelGetFunctions", "", {0xC8}},
    {"kernelSetFunctions", "", {0xC9}},
    {"delayFrames", "", {0xCA}},
    {"pickOneOf", "", {0xCB}},
    {"pickOneOfDefault", "", {0xCC}},
    {"stampObject", "", {0xCD}},
    {"getDateTime", "", {0xD0}},
    {"stopTalking", "", {0xD1}},
    {"getAnimateVariable", "", {0xD2}},
    {"shuffle", "w", {0xD4}},
    {"jumpToScript", "", {0xD5}},
    {"band", "", {0xD6}},
    {"bor", "", {0xD7}},
    {"isRoomScriptRunning", "", {0xD8}},
    {"findAllObjects", "", {0xDD}},
    {"getPixel", "", {0xE1}},
    {"pickVarRandom", "w", {0xE3}},
    {"setBoxSet", "", {0xE4}},
    {"getActorLayer", "", {0xEC}},
    {"getObjectNewDir", "", {0xED}},
};

// HE 60 starts from the version-6 table, drops six of its instructions and adds its file,
// sound, array and screen-rectangle instructions.
const std::vector<uint8_t> kHE60Cleared = {0x63, 0x64, 0x9A, 0xAC, 0xEC, 0xED};
// A row here holds the complete byte list of its handler, not the additions, since a row with a
// known name overwrites the old one. stopObjectCode therefore repeats 0x65 and 0x66 next to the
// new 0xBD; with 0xBD alone the first two would lose their handler. Taking 0xBD also empties the
// version-6 dummy, which then drops out. The file rows from closeFile to rename use bytes without
// a version-6 handler and are appended.
const std::vector<OpcodeDef> kHE60Changes = {
    {"setState", "", {0x70}},
    {"isSoundRunning", "", {0x98}},
    {"roomOps", "*", {0x9C}},
    {"actorOps", "*", {0x9D}},
    {"stopObjectCode", "", {0x65, 0x66, 0xBD}},
    {"kernelGetFunctions", "", {0xC8}},
    {"kernelSetFunctions", "", {0xC9}},
    {"closeFile", "", {0xD9}},
    {"openFile", "s", {0xDA}},
    {"readFile", "", {0xDB}},
    {"writeFile", "", {0xDC}},
    {"deleteFile", "s", {0xDE}},
    {"rename", "ss", {0xDF}},
    {"soundOps", "b", {0xE0}},
    {"localizeArrayToScript", "", {0xE2}},
    {"seekFilePos", "", {0xE9}},
    {"redimArray", "bw", {0xEA}},
    {"readFilePos", "", {0xEB}},
};

// HE 70 replaces five HE 60 instructions and adds six.
const std::vector<OpcodeDef> kHE70Changes = {
    {"soundOps70", "*", {0x74}},       {"pickupObject", "", {0x84}},       {"getActorRoom", "", {0x8C}},
    {"resourceRoutines", "b", {0x9B}}, {"systemOps", "*", {0xAE}},         {"getStringLen", "", {0xEE}},
    {"isResourceLoaded", "b", {0xF2}}, {"readINI", "s", {0xF3}},           {"writeINI", "*", {0xF4}},
    {"createDirectory", "s", {0xF9}},  {"setSystemMessage", "bs", {0xFA}},
};

// Returns the table of one family by value. A family with its own full table gets a plain copy; a
// derived one starts from its base, runs through replace() once per layer and then through the
// filter at the end, which removes what the layers have emptied. Version 3 is thus version 5 plus
// the version-4 changes, the version-4 clearing and its own changes, and HE 70 is version 6 plus
// the HE 60 clearing, the HE 60 changes and its own.
std::vector<OpcodeDef> build(AsmFamily family) {
	std::vector<OpcodeDef> table;
	// Lays a list of changes over the table. For a change it first takes the listed bytes away
	// from their present holders, then puts the change in place of the entry with the same name,
	// or at the end when no entry has that name. This leaves a byte with one handler at most,
	// provided the base table holds no byte twice. The strip has to come first: done after the
	// merge, it would wipe the bytes of the row just written.
	auto replace = [&table](const std::vector<OpcodeDef> &changes) {
		// Changes take effect in list order, and a later one sees the table as the earlier ones
		// left it. Should two changes claim the same byte, the later one would win.
		for (const OpcodeDef &change : changes) {
			for (OpcodeDef &def : table) {
				// The bytes that stay are gathered in a new vector, because erasing from def.bytes
				// while the range loop runs over it would invalidate the loop's iterators.
				std::vector<uint8_t> kept;
				// For drawObject in version 4 the change lists 0x05, 0x25, 0x45 and so on up to
				// 0xE5. pickupObject holds 0x25, 0x65, 0xA5 and 0xE5, so its four bytes match and
				// kept stays empty; putActor holds 0x01 to 0xE1, shares none of them and keeps its
				// eight.
				for (uint8_t b : def.bytes) {
					// Starts afresh for each byte; declared outside the loop, it would drop every
					// byte after the first match.
					bool taken = false;
					for (uint8_t c : change.bytes)
						taken = taken || b == c;
					if (!taken)
						kept.push_back(b);
				}
				// May leave the list empty, and the entry stays in the table even so, because its
				// name can still be needed: in version 4 drawObject empties pickupObject, and the
				// next change finds that entry by name and gives it 0x50 and 0xD0.
				def.bytes = kept;
			}
			bool merged = false;
			// Names are C strings, so one side is turned into a std::string to compare the text;
			// comparing the pointers would ask whether both come from the same literal. The name
			// alone decides, so a change whose spelling differs by one letter is appended as a new
			// handler and does not replace the old one.
			for (OpcodeDef &def : table)
				if (std::string(def.name) == change.name && !merged) {
					// Signature and bytes come from the change as a whole, nothing of the old
					// entry is mixed in, and the position in the table stays. In version 4 this
					// turns pickupObject from "WB", object and room, into "W", object alone. The
					// copy shares the name pointer, which works for string literals because they
					// last for the whole run.
					def = change;
					// Limits the replacement to the first entry of that name; without it a second
					// one would become a duplicate with the same bytes.
					merged = true;
				}
			// Appending waits until both loops over the table have ended, since push_back may move
			// the elements and invalidate the loops' references. ifState in version 4 and openFile
			// in HE 60 come in this way.
			if (!merged)
				table.push_back(change);
		}
	};
	// Cases that return skip the filter at the end, which their tables don't need, as no row there
	// lacks a name or bytes. Cases that break have been through replace() and do need it. A new
	// enumerator needs a case of its own here; without one it would reach the filter with an empty
	// table and get an empty result.
	switch (family) {
		// Version 2 is not layered over version 5, and rows with the same name can differ between
		// the two: putActor is "BBB" here and "BWW" there. The same byte can also mean another
		// handler, 0x0A being assignVarWordIndirect here and startScript there.
		case kAsmV2:
			return kV2;
		case kAsmV0:
			return kV0;
		// The same constant is the base of the HE families, so a row changed for version 6 alone
		// needs a row with the old content in kHE60Changes.
		case kAsmV6:
			return kV6;
		case kAsmHE60:
		case kAsmHE70:
			table = kV6;
			// The clearing is passed as one change without a name, whose bytes are those to
			// remove. The strip takes them from their holders, for example 0x63 from
			// drawBlastObject, and as no entry matches the blank name, the change itself is
			// appended. It then sits in the table with the cleared bytes until the final filter
			// drops it, so a nameless row never reaches a caller.
			replace({{"", "", kHE60Cleared}});
			replace(kHE60Changes);
			// HE 70 works on top of the HE 60 layers. soundOps70 takes 0x74 from startSound, which
			// ends up without bytes, while soundOps keeps 0xE0 because its name differs.
			// resourceRoutines and systemOps keep their bytes and change signature: the first goes
			// from "*" to "b", the second from "b" to "*".
			if (family == kAsmHE70)
				replace(kHE70Changes);
			break;
		case kAsmV5:
			return kV5;
		// Version 3 is version 4 with one more layer, so a row added to kV4Changes reaches version
		// 3 as well, unless kV3Changes overrides it.
		case kAsmV4:
		case kAsmV3:
			table = kV5;
			// ifState takes 0x0F and 0x8F from getObjectState, saveLoadGame takes 0x22 and 0xA2
			// from getAnimCounter, and saveLoadVars takes 0xA7 from dummy. These three had no
			// other bytes, so version 4 ends up without them.
			replace(kV4Changes);
			// Has to stand before the version-3 layer. In the other order, 0x3B, 0xBB and 0x4C
			// would be taken away from waitForActor and waitForSentence again, and version 3 would
			// lose both.
			replace({{"", "", kV4Cleared}});
			// setBoxFlags takes 0x30 and 0xB0 from matrixOps, which disappears. The other two rows
			// strip their bytes from the nameless clearing entry, where the step above has left
			// them, and are appended as new handlers.
			if (family == kAsmV3)
				replace(kV3Changes);
			break;
	}
	std::vector<OpcodeDef> kept;
	// An entry needs both a byte and a name to pass. The byte test removes handlers that lost
	// their opcodes, such as getActorScale in version 4. The name test removes the clearing entry,
	// which the byte test alone would miss: in version 4 it still holds 0x3B, 0x4C and 0xBB.
	// Reading name[0] requires a non-null name, which holds for the literals used in these tables.
	for (const OpcodeDef &def : table)
		if (!def.bytes.empty() && def.name[0])
			kept.push_back(def);
	// Replaced rows keep their old places and new rows stand at the end, so the result is not
	// sorted by opcode, and finding the handler of a byte means searching the byte lists.
	return kept;
}

} // namespace

// Returns the shared table of a family, not a copy. The reference stays valid for the rest of the
// run, so callers may keep it or pointers into it, and const prevents changes through it. The
// source constants are themselves filled during start-up, so call this from main() onwards and not
// from a static initialiser in another file, which could run before them.
const std::vector<OpcodeDef> &opcodeTable(AsmFamily family) {
	// The position in this list must equal the enumerator's value: kAsmV2 is 0 and comes first,
	// kAsmHE60 is 5, and kAsmV0 is 7 and comes last. A new family goes into the enum and this list
	// at the same place; if the two drift apart, the code still compiles but a family gets the
	// opcodes of another. As a local static the array is built once, on the first call, and since
	// C++11 concurrent first calls wait for it.
	static const std::vector<OpcodeDef> tables[] = {build(kAsmV2), build(kAsmV3),   build(kAsmV4),   build(kAsmV5),
	                                                build(kAsmV6), build(kAsmHE60), build(kAsmHE70), build(kAsmV0)};
	// The enumerator serves directly as the index, so family has to be one of the eight values
	// from 0 to 7.
	return tables[family];
}

} // namespace testgame
