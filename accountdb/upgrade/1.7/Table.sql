-- From 1.6: the production tables, and the planned mark of sales-order lines (PlanFlag 1: a
-- production plan was made from the line).

ALTER TABLE XSOrderDetail ADD COLUMN PlanFlag INTEGER DEFAULT 0;

CREATE TABLE IF NOT EXISTS SCMPlan (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    FinishDate          {datetime},
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    SaleORder           VARCHAR(30),
    SOQuantity          DOUBLE PRECISION,
    StopFlag            INTEGER DEFAULT 0,
    ManuQuantity        DOUBLE PRECISION DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_SCMPlan_GoodsNo ON SCMPlan (GoodsNo);

-- Manufacture order: a department makes Quantity of one product between BeginDate and EndDate;
-- InStoreQty is what approved receipts took in, InAllFlag 1 marks it complete.
CREATE TABLE IF NOT EXISTS SCManuOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    MPlanOrderNo        VARCHAR(30),
    BeginDate           {datetime},
    EndDate             {datetime},
    InStoreQty          DOUBLE PRECISION DEFAULT 0,
    InAllFlag           INTEGER DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_SCManuOrder_MPlanOrderNo ON SCManuOrder (MPlanOrderNo);

-- Material lines of an order: Quantity required for the whole order, TakeQuantity issued so far
-- (issues less returns), UsedQty consumed by receipts.
CREATE TABLE IF NOT EXISTS SCManuOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES SCManuOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    TakeQuantity        DOUBLE PRECISION,
    UsedQty             DOUBLE PRECISION,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_SCManuOrderDetail_GoodsNo ON SCManuOrderDetail (GoodsNo);

-- Material issue: materials out of StoreNo for a department; a line taken from a manufacture order
-- names it (RelatedOrderNo, OrderSerialNo).
CREATE TABLE IF NOT EXISTS SCTakeMaterial (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS SCTakeMaterialDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES SCTakeMaterial (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    RelatedOrderNo      VARCHAR(30),
    OrderSerialNo       INTEGER,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_SCTakeMaterialDetail_GoodsNo ON SCTakeMaterialDetail (GoodsNo);
CREATE INDEX IF NOT EXISTS IX_SCTakeMaterialDetail_Related ON SCTakeMaterialDetail (RelatedOrderNo);

-- Material return: unused materials back into StoreNo, the issue's twin.
CREATE TABLE IF NOT EXISTS SCReturnMaterial (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS SCReturnMaterialDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES SCReturnMaterial (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    RelatedOrderNo      VARCHAR(30),
    OrderSerialNo       INTEGER,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_SCReturnMaterialDetail_GoodsNo ON SCReturnMaterialDetail (GoodsNo);
CREATE INDEX IF NOT EXISTS IX_SCReturnMaterialDetail_Related ON SCReturnMaterialDetail (RelatedOrderNo);

-- Finished-goods receipt: Quantity of the order's product into StoreNo at the cost of the
-- materials consumed (CKAmount, unit cost CKPrice); lines name the order line (RelateOrderNo,
-- OrderSerialNo) with its issued and consumed quantities when taken.
CREATE TABLE IF NOT EXISTS SCInStoreOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    ManuOrderNo         VARCHAR(30),
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    ManuQuantity        DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_SCInStoreOrder_ManuOrderNo ON SCInStoreOrder (ManuOrderNo);
CREATE INDEX IF NOT EXISTS IX_SCInStoreOrder_GoodsNo ON SCInStoreOrder (GoodsNo);

CREATE TABLE IF NOT EXISTS SCInStoreOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES SCInStoreOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    TakeQuantity        DOUBLE PRECISION,
    UsedQty             DOUBLE PRECISION,
    RelateOrderNo       VARCHAR(30),
    OrderSerialNo       INTEGER,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_SCInStoreOrderDetail_GoodsNo ON SCInStoreOrderDetail (GoodsNo);

-- A material requirements run over ticked plans (IsSafe 1: safety stock considered, IsLoss 1: loss
-- rates applied) and its lines: the plans' demand and, per plan and component, the requirement.
CREATE TABLE IF NOT EXISTS SCMrp (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    IsSafe              INTEGER DEFAULT 0,
    IsLoss              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS SCMrpDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES SCMrp (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    OrderName           VARCHAR(40),
    BillOrderNo         VARCHAR(30),
    WorkDate            {datetime},
    InOutFlag           INTEGER DEFAULT 0,
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_SCMrpDetail_GoodsNo ON SCMrpDetail (GoodsNo);

-- The running balance of a consolidation per goods: the opening row ("期初库存"), the dated
-- demand and supply and the proposals ("建议生产"), in the order run (BalaNo); IsZhenghe 0 for a run
-- not yet confirmed, 1 for the confirmed one. RunKey names the run that wrote the row.
CREATE TABLE IF NOT EXISTS SCMrpPlanBala (
    BalaNo              {identity},
    RunKey              VARCHAR(40),
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    WorkDate            {datetime},
    OrderName           VARCHAR(40),
    OrderNo             VARCHAR(30),
    IsZhenghe           INTEGER DEFAULT 0,
    InOutFlag           INTEGER DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    IsSafe              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_SCMrpPlanBala_GoodsNo ON SCMrpPlanBala (GoodsNo, IsZhenghe);

-- The sales orders a consolidation run leaves out, kept per run so that two runs at once do not
-- empty each other's.
CREATE TABLE IF NOT EXISTS SCMrpOrder_Temp (
    RunKey              VARCHAR(40) NOT NULL,
    OrderNo             VARCHAR(30) NOT NULL,
    PRIMARY KEY (RunKey, OrderNo)
);
