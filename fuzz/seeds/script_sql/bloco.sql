CREATE TRIGGER t AFTER INSERT ON x BEGIN UPDATE y SET a = 'b;c'; END; -- fim
/* a /* b */ ; */ SELECT 2