-- A save after the autopilot built all four sites of the first island (a
-- late game), for the window benchmark: scripts/bench-window.sh loads it
-- into a scratch save file. Remake it with
--   thumbtown-headless --bot --save late.db && sqlite3 late.db .dump
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;
INSERT INTO entries VALUES('BrickyardconstructionHaveItems0','int',200);
INSERT INTO entries VALUES('Capacity','int',15);
INSERT INTO entries VALUES('CapacityupgradeIndex','int',2);
INSERT INTO entries VALUES('Character Chosen','int',1);
INSERT INTO entries VALUES('Character Index','int',1);
INSERT INTO entries VALUES('Island2CrossingconstructionHaveItems0','int',900);
INSERT INTO entries VALUES('MoneyCountExchange','int',0);
INSERT INTO entries VALUES('PlotsconstructionHaveItems0','int',450);
INSERT INTO entries VALUES('Speed','float',8.5);
INSERT INTO entries VALUES('SpeedupgradeIndex','int',2);
INSERT INTO entries VALUES('WorkshopconstructionHaveItems0','int',145);
INSERT INTO entries VALUES('activeTutorialIndex','int',1);
INSERT INTO entries VALUES('moneyCount','int',34);
COMMIT;
