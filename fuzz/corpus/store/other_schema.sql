DROP TABLE prefs; CREATE TABLE prefs(key, type, ival, fval, sval);
PRAGMA user_version = 7;
