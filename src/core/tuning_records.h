// The three records of tuning values that GameManager holds and that level
// designers set: walking and driving, paying sites, exchanging goods. Readers
// read the fields each time, so an upgrade or a speed-up is seen at once.
#pragma once

#include "platform/scene/reflection.h"

namespace tt {

struct MovementManager {
    float playerMoveSpeed = 5;       // distance per second at full joystick deflection
    float playerRotationSpeed = 10;  // rotation interpolation rate per second
    float carMoveSpeed = 10;
    float carRotationSpeed = 5;
    float defaultSpeed = 5;      // the walking speed a speed-up returns to
    float increaseAmount = 2;    // added while a speed-up lasts
    float speedUpAfterTime = 3;  // game seconds of walking before the speed-up

    void Reflect(FieldVisitor& v) {
        Field(v, "playerMoveSpeed", playerMoveSpeed);
        Field(v, "playerRotationSpeed", playerRotationSpeed);
        Field(v, "carMoveSpeed", carMoveSpeed);
        Field(v, "carRotationSpeed", carRotationSpeed);
        Field(v, "defaultSpeed", defaultSpeed);
        Field(v, "increaseAmount", increaseAmount);
        Field(v, "speedUpAfterTime", speedUpAfterTime);
    }
};

struct ConstructionManager {
    float delayOnMoneyDropStartInConstruction = 0.5f;  // game seconds; 0 or less: no wait
    float moneyTransferJumpPower = 2;
    int moneyTransferJumpCount = 1;
    float moneyTransferTime = 0.4f;
    int moneyCountPerTransfer = 1;
    float duplicationOfMoneyTransferInSeconds = 1;  // real seconds
    float sendMoneyEverySeconds = 0.05f;            // real seconds
    float maxDistanceToKickPlayer = 3;

    void Reflect(FieldVisitor& v) {
        Field(v, "delayOnMoneyDropStartInConstruction", delayOnMoneyDropStartInConstruction);
        Field(v, "moneyTransferJumpPower", moneyTransferJumpPower);
        Field(v, "moneyTransferJumpCount", moneyTransferJumpCount);
        Field(v, "moneyTransferTime", moneyTransferTime);
        Field(v, "moneyCountPerTransfer", moneyCountPerTransfer);
        Field(v, "duplicationOfMoneyTransferInSeconds", duplicationOfMoneyTransferInSeconds);
        Field(v, "sendMoneyEverySeconds", sendMoneyEverySeconds);
        Field(v, "maxDistanceToKickPlayer", maxDistanceToKickPlayer);
    }
};

struct ExchangeBuildingManager {
    int boxCountPerExchange = 1;
    float duplicationOfMaterialTransferInSeconds = 1;  // real seconds
    float delayPerExchange = 0.1f;                     // real seconds
    float delayPerMoneyStack = 0.05f;                  // real seconds
    float resourceJumpPower = 2;
    int resourceJumpCount = 1;
    float resourceJumpTime = 0.4f;
    bool randomRotationOnJump = true;
    float exchange_minRot = -180;
    float exchange_maxRot = 180;
    float moneyJumpPower = 2;
    int moneyJumpCount = 1;
    float moneyJumpTime = 0.3f;
    int moneyBoxCountPerGet = 1;
    float delayPerMoneyGet = 0.05f;  // real seconds

    void Reflect(FieldVisitor& v) {
        Field(v, "boxCountPerExchange", boxCountPerExchange);
        Field(v, "duplicationOfMaterialTransferInSeconds", duplicationOfMaterialTransferInSeconds);
        Field(v, "delayPerExchange", delayPerExchange);
        Field(v, "delayPerMoneyStack", delayPerMoneyStack);
        Field(v, "resourceJumpPower", resourceJumpPower);
        Field(v, "resourceJumpCount", resourceJumpCount);
        Field(v, "resourceJumpTime", resourceJumpTime);
        Field(v, "randomRotationOnJump", randomRotationOnJump);
        Field(v, "exchange_minRot", exchange_minRot);
        Field(v, "exchange_maxRot", exchange_maxRot);
        Field(v, "moneyJumpPower", moneyJumpPower);
        Field(v, "moneyJumpCount", moneyJumpCount);
        Field(v, "moneyJumpTime", moneyJumpTime);
        Field(v, "moneyBoxCountPerGet", moneyBoxCountPerGet);
        Field(v, "delayPerMoneyGet", delayPerMoneyGet);
    }
};

}  // namespace tt
