CREATE TABLE a (x INT);
INSERT INTO a VALUES (';');
-- a; b
/* c; */ SELECT 1;;