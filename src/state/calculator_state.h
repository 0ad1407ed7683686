// The one record the program keeps for the whole run. Every operation reads
// and writes its fields directly; it is handed around by reference.
#pragma once

#include <string>

#include "state/output_device.h"

namespace zanto {

enum class ReentryMode { none, restart, metro, range };

struct CalculatorState {
  // The load, as entered.
  std::string identifier;
  std::string bcText;  // the coefficient as typed, padded with "0" to 4 characters
  float enteredCoefficient = 0;
  float ballisticCoefficient = 0;  // the coefficient in force
  float bulletWeightLb = 0;

  // The atmosphere.
  std::string standardAnswer;
  float temperatureF = 0;
  float pressureInHg = 0;
  float altitudeFt = 0;
  float correctionFactor = 1;

  // The table.
  float maxRangeYards = 500;
  float rangeScale = 0;  // maxRangeYards / 500
  float muzzleVelocity = 0;

  // Running values of the integration; startTable sets them before a table.
  float currentVelocity = 0;
  float nextRowFt = 0;
  float distanceFt = 0;
  float flightTimeSec = 0;
  float velocityHalfStep = 5;
  float windSpeedMph = 10;
  float windAngleRad = 1.5707964f;  // the single nearest pi/2
  std::string dragTableName = "Ingalls";

  // Working values of one table's integration (fixed or carried from step to step).
  float stepFactor = 0;      // twice the half step times the coefficient, fixed for a table
  int currentZone = -1;      // index into dragZoneTable of the latest step, -1 before any
  float prevDistanceFt = 0;  // distance flown before the latest step
  float prevTimeSec = 0;     // time of flight before the latest step

  // Sight-in.
  float zeroRangeYards = 0;
  float lastZeroYards = 0;

  // Output.
  std::string outputDevice = kScreenDevice;
  int printedLines = 0;
  ReentryMode reentryMode = ReentryMode::none;
  int zeroBlockRow = 0;
};

}  // namespace zanto
