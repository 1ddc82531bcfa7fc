-- The last internal key given out per table and key field, advanced in one statement so that
-- two workstations never receive the same key.

CREATE TABLE XTKeySerial (
    TableName       VARCHAR(60) NOT NULL,
    FieldName       VARCHAR(60) NOT NULL,
    LastKey         BIGINT NOT NULL,
    PRIMARY KEY (TableName, FieldName)
);
